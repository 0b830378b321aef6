#pragma once
// From one face to the next: which pixels can differ, and which must be painted again so that
// they come out exactly as in a face painted whole.

#include "platform/FaceArea.h"
#include "platform/qt/SurfaceQt.h"

#include <QImage>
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

// The parts of `area` where `face`, as the window shows it (straight colour when `shaped`), differs
// from `held`, the window system's image of the face shown before: in each rectangle of `area`,
// one rectangle around its differing pixels. *shapeChanged tells whether a pixel came into the
// shape or left it (a hidden pixel is held as 0, a shown one never is).
QRegion HeldDifference(const QImage& face, const QImage& held, const QRegion& area, bool shaped,
                       bool* shapeChanged);

}  // namespace platform
