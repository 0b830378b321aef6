#pragma once
// What a face is made of, as a value: the pictures drawn in order, each scaled into a rectangle,
// turned and moved onto the face. The face layer says what a skin shows at a second; a surface or
// a clock window turns it into pixels, and a window compares it with the last one it showed to
// find what changed. Nothing here draws.

#include "raster/FaceArea.h"

#include <vector>

namespace platform {

class Image;

// A picture's place on the face: turned clockwise by `degrees` about the origin of the face
// (y grows downwards), then moved by (dx, dy). The identity draws the picture where it lies.
struct FaceTurn {
  float degrees = 0;
  float dx = 0;
  float dy = 0;

  bool IsIdentity() const { return degrees == 0 && dx == 0 && dy == 0; }
};

// One picture drawn onto a face: the whole picture scaled into (x, y, width, height), then
// turned. `placed` is where that puts it, for finding what changes from face to face: it names
// the picture by its key, so it can be compared after the picture is gone.
struct FaceDraw {
  const Image* picture = nullptr;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  FaceTurn turn;
  raster::PlacedDraw placed;
};

// A face of width x height pixels: its draws in order, each over the ones before it, the first
// one copied over a transparent face.
struct FaceFrame {
  int width = 0;
  int height = 0;
  std::vector<FaceDraw> draws;

  // Appends a draw of the picture; a picture with no pixels adds none, since it draws nothing.
  void Draw(const Image& picture, int x, int y, int width, int height, FaceTurn turn = {});
  // The draws as the change finding takes them.
  std::vector<raster::PlacedDraw> Placed() const;
};

}  // namespace platform
