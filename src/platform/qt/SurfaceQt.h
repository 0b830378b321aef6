#pragma once

#include "platform/Surface.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QTransform>

#include <memory>
#include <vector>

namespace platform {

// Qt's raster engine hands every fill of 96 rows or more to its thread pool, which wakes several
// threads on each tick for microseconds of work; drawing in bands of fewer rows keeps it on the
// calling thread.
constexpr int BAND_ROWS = 88;

// One picture drawn onto a face: where it went and through which transform. `key` names the
// picture's pixels (QImage::cacheKey, never reused for other pixels), so a draw can be told
// equal to the same draw on an earlier face after `picture` is gone.
struct FaceDraw {
  const QImage* picture = nullptr;
  qint64 key = 0;
  QRectF target;
  QTransform world;

  bool SameAs(const FaceDraw& other) const {
    return key == other.key && target == other.target && world == other.world;
  }
};

// The painter settings of every face, so a face painted in parts equals one painted whole.
void PrepareFacePainter(QPainter& painter);

// Paints the draw into `area` (face pixels) through the painter's device, in bands of
// BAND_ROWS: a copy for the first draw of a face, blended source-over for the later ones.
void PaintFaceDraw(QPainter& painter, const FaceDraw& draw, const QRect& area, bool copy);

struct Surface::Impl {
  // A surface with pixels of its own, cleared to transparent.
  Impl(int width, int height);
  // A window's surface: draws are kept in *record for the window to paint where they change.
  Impl(int width, int height, std::vector<FaceDraw>* record);
  ~Impl();

  int width = 0;
  int height = 0;
  QImage image;
  std::unique_ptr<QPainter> painter;
  std::vector<FaceDraw>* record = nullptr;
  QTransform world;
  // True until the first draw: every pixel is still the cleared transparent black.
  bool untouched = true;
};

}  // namespace platform
