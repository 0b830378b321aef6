#include "platform/qt/WindowPut.h"

#include "platform/qt/CompositorWatch.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

WindowPut::~WindowPut() { Detach(); }

void WindowPut::Detach() {
  // Only while the application still has the connection: it may have closed it first.
  if (gc_ != 0 && XcbConnection() == connection_) xcb_free_gc(connection_, gc_);
  gc_ = 0;
  window_ = 0;
  connection_ = nullptr;
}

bool WindowPut::Attach(xcb_window_t window) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr || window == 0) return false;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const std::uint32_t one = 1;
  const bool lsbFirst = *reinterpret_cast<const std::uint8_t*>(&one) == 1;
  if (setup->image_byte_order != (lsbFirst ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
    return false;
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (geometry == nullptr) return false;
  const std::uint8_t depth = geometry->depth;
  std::free(geometry);
  bool wholeWords = false;
  for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem > 0;
       xcb_format_next(&format)) {
    if (format.data->depth == depth) wholeWords = format.data->bits_per_pixel == 32;
  }
  if ((depth != 32 && depth != 24) || !wholeWords) return false;
  connection_ = connection;
  window_ = window;
  depth_ = depth;
  // Pixels in requests of a quarter megabyte at most: the server reads each whole into a buffer of
  // its own before it draws, so a larger one would hold that much more of the server's memory.
  requestBytes_ = std::min<std::size_t>(
      static_cast<std::size_t>(xcb_get_maximum_request_length(connection)) * 4 - 64, 256 * 1024);
  gc_ = xcb_generate_id(connection);
  xcb_create_gc(connection, gc_, window, 0, nullptr);
  return true;
}

void WindowPut::Put(const QImage& image, const QRegion& area) {
  if (gc_ == 0) return;
  const auto put = [&](const QRect& r, const uchar* bits) {
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()),
                  static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()), 0,
                  depth_, static_cast<std::uint32_t>(r.width()) * r.height() * 4, bits);
  };
  const bool packed = image.bytesPerLine() == image.width() * 4;
  for (const QRect& rect : area & image.rect()) {
    if (packed && rect.width() == image.width()) {
      // Whole rows lie one after another: as many at once as a request holds.
      const int rows = std::max<int>(1, static_cast<int>(requestBytes_ / image.bytesPerLine()));
      for (int top = rect.top(); top <= rect.bottom(); top += rows) {
        const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
        put(band, image.constScanLine(top));
      }
      continue;
    }
    // Parts of rows are gathered into requests as large as whole rows: small ones would fill the
    // connection's buffer many times a tick, each time a write and a wake of the server.
    const int rows = std::max<int>(1, static_cast<int>(requestBytes_ / (rect.width() * 4)));
    for (int top = rect.top(); top <= rect.bottom(); top += rows) {
      const QRect band(rect.left(), top, rect.width(), std::min(rows, rect.bottom() + 1 - top));
      gathered_.resize(static_cast<std::size_t>(band.width()) * band.height());
      for (int y = band.top(); y <= band.bottom(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        std::copy(row + band.left(), row + band.right() + 1,
                  gathered_.begin() + static_cast<std::ptrdiff_t>(y - band.top()) * band.width());
      }
      put(band, reinterpret_cast<const uchar*>(gathered_.data()));
    }
  }
  xcb_flush(connection_);
}

}  // namespace platform
