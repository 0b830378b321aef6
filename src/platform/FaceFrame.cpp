#include "platform/FaceFrame.h"

#include "platform/Image.h"

#include <cmath>

namespace platform {

namespace {

// Turned as both platforms' own transforms turn, a quarter and a half turn exactly.
raster::FacePoint Turned(const FaceTurn& turn, double x, double y) {
  const double degrees = turn.degrees;
  double sine = 0;
  double cosine = 1;
  if (degrees == 90 || degrees == -270) {
    sine = 1;
    cosine = 0;
  } else if (degrees == 270 || degrees == -90) {
    sine = -1;
    cosine = 0;
  } else if (degrees == 180 || degrees == -180) {
    cosine = -1;
  } else if (degrees != 0) {
    const double radians = degrees * 3.14159265358979323846 / 180;
    sine = std::sin(radians);
    cosine = std::cos(radians);
  }
  return {cosine * x - sine * y + turn.dx, sine * x + cosine * y + turn.dy};
}

}  // namespace

void FaceFrame::Draw(const Image& picture, int x, int y, int w, int h, FaceTurn turn) {
  if (ImageWidth(picture) == 0 || ImageHeight(picture) == 0) return;
  FaceDraw draw{&picture, x, y, w, h, turn, {}};
  draw.placed.key = ImageKey(picture);
  draw.placed.outline = ImageOutline(picture);
  const double left = x;
  const double top = y;
  const double right = left + w;
  const double bottom = top + h;
  raster::FacePoint* corners = draw.placed.quad.corners;
  corners[0] = Turned(turn, left, top);
  corners[1] = Turned(turn, right, top);
  corners[2] = Turned(turn, right, bottom);
  corners[3] = Turned(turn, left, bottom);
  draws.push_back(draw);
}

std::vector<raster::PlacedDraw> FaceFrame::Placed() const {
  std::vector<raster::PlacedDraw> placed;
  placed.reserve(draws.size());
  for (const FaceDraw& draw : draws) placed.push_back(draw.placed);
  return placed;
}

}  // namespace platform
