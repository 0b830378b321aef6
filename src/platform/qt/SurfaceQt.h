#pragma once

#include "platform/Surface.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace platform {

struct Surface::Impl {
  Impl(int width, int height);
  ~Impl();

  // Ends drawing and gives the pixels away; the surface draws nothing afterwards.
  QImage TakeImage();

  int width = 0;
  int height = 0;
  QImage image;
  std::unique_ptr<QPainter> painter;
};

}  // namespace platform
