#pragma once
// A face is held in device pixels, one to a face pixel; Qt's window and its backing store count in
// the window's own, scaled ones.

#include <QRegion>
#include <QSize>

namespace platform {

// The window's size in its own pixels for a face of `face` device pixels: rounded up to whole
// pixels, so none of the face is cut off.
QSize LogicalSize(QSize face, qreal ratio);

// Device pixels to the window's own and back, rounding outwards, so that the logical region
// covers every changed pixel and the device one every pixel it stands for.
QRegion ToLogical(const QRegion& device, qreal ratio);
QRegion ToDevice(const QRegion& logical, qreal ratio);

}  // namespace platform
