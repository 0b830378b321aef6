#pragma once
// Drawing a picture onto a face through an affine transform, resampled bilinearly: premultiplied
// 0xAARRGGBB pixels on both sides, pure arithmetic, the same on every platform.

#include "raster/PixelRect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace raster {

// Rows of pixels with a stride, in pixels. The first pixel is the face's (left, top): a part of a
// face held apart from it is addressed in the face's own pixels.
struct PixelRows {
  std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int left = 0;
  int top = 0;
};

// A needle's picture is mostly transparent. Its blocks of PICTURE_BLOCK x PICTURE_BLOCK pixels
// are marked where a resampled point can reach a pixel that is not transparent, so the drawing
// passes over the rest at the cost of one look each.
constexpr int PICTURE_BLOCK = 8;

struct PictureRows {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  // Optional: OccupiedBlocks of these pixels, a row of blocks after another; null to look at
  // every pixel.
  const std::int32_t* blocks = nullptr;
};

// For each block of the picture, rows of ceil(width / PICTURE_BLOCK) blocks: nonzero where the
// block or a neighbour (the taps of one point reach across an edge) holds a pixel that is not
// transparent.
std::vector<std::int32_t> OccupiedBlocks(const PictureRows& picture);

// Face pixels to picture pixels, u = a x + c y + e and v = b x + d y + f, as a pixel's centre
// (x + 0.5, y + 0.5) maps to a point of the picture whose pixel centres are at (i + 0.5, j + 0.5).
struct FaceToPictureMap {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

// Draws the picture into the pixels of `area` (rectangles that do not overlap) of `face`: a copy
// (each pixel the picture's, transparent outside it) when `copy`, else source-over. Past the
// picture's edge it fades out over half a pixel. Each pixel's value depends on its own place
// alone, never on how `area` cuts the face, so a face drawn in parts equals one drawn whole. A map
// with no sound inverse (not a number, or a picture shrunk below a millionth of a pixel) draws
// nothing. Returns false then. The processor's vector instructions are used where it has them;
// they give the same pixels as the plain path.
bool DrawResampled(const PixelRows& face, const PictureRows& picture, const FaceToPictureMap& map,
                   const PixelRect* area, std::size_t areaCount, bool copy);

}  // namespace raster
