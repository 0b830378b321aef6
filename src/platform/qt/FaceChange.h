#pragma once
// From one face to the next: which pixels can differ, and which must be painted again so that
// they come out exactly as in a face painted whole.

#include "platform/FaceArea.h"
#include "platform/qt/SurfaceQt.h"

#include <QRegion>
#include <QSize>

#include <vector>

namespace platform {

struct FaceChange {
  // The pixels a draw that differs covered before or covers now.
  QRegion changed;
  // The changed pixels, widened in each band of rows to take in every resampled draw that
  // reaches them from edge to edge: Qt resamples a rotated picture along each row from where the
  // row enters it, so a clip that cut a row short could change a pixel's shade.
  QRegion painted;
};

// The draw as the portable change finding sees it: its picture's key and its rotated target.
PlacedDraw PlacedOf(const FaceDraw& draw);

// Draws are compared in order; a draw is the same when its picture and its footprint are.
FaceChange FindFaceChange(const std::vector<FaceDraw>& before, const std::vector<FaceDraw>& after,
                          QSize face);

}  // namespace platform
