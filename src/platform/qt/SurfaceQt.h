#pragma once

#include "platform/Surface.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace platform {

// Qt's raster engine hands every fill of 96 rows or more to its thread pool, which wakes several
// threads on each tick for microseconds of work; drawing in bands of fewer rows keeps it on the
// calling thread.
constexpr int BAND_ROWS = 88;

struct Surface::Impl {
  Impl(int width, int height);
  ~Impl();

  // Ends drawing and gives the pixels away; the surface draws nothing afterwards.
  QImage TakeImage();

  int width = 0;
  int height = 0;
  QImage image;
  std::unique_ptr<QPainter> painter;
  // True until the first draw: every pixel is still the cleared transparent black.
  bool untouched = true;
};

}  // namespace platform
