#pragma once
// From one face to the next: which pixels can differ, and which of those the window system must
// be handed.

#include "platform/FaceArea.h"
#include "platform/qt/SurfaceQt.h"

#include <QImage>
#include <QRegion>
#include <QSize>

#include <vector>

namespace platform {

// The draw as the portable change finding sees it: its picture's key and its rotated target.
PlacedDraw PlacedOf(const FaceDraw& draw);

// The pixels a draw that differs covered before or covers now, in bands of rows. Draws are
// compared in order; a draw is the same when its picture and its footprint are. A draw puts down
// each pixel alike however the area cuts it, so these are all that must be painted again.
QRegion FindFaceChange(const std::vector<FaceDraw>& before, const std::vector<FaceDraw>& after,
                       QSize face);

// The parts of `area` where `face`, as the window shows it (straight colour when `shaped`), differs
// from `held`, the window system's image of the face shown before: in each rectangle of `area`,
// one rectangle around its differing pixels. *shapeChanged tells whether a pixel came into the
// shape or left it (a hidden pixel is held as 0, a shown one never is).
QRegion HeldDifference(const QImage& face, const QImage& held, const QRegion& area, bool shaped,
                       bool* shapeChanged);

}  // namespace platform
