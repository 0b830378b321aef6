#include "platform/qt/WindowPut.h"

#include "platform/qt/CompositorWatch.h"

#include <xcb/shm.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

struct SharedSegment {
  xcb_connection_t* connection;
  xcb_shm_seg_t segment;
  void* address;
};

void ReleaseSegment(void* info) {
  auto* shared = static_cast<SharedSegment*>(info);
  // Only while the application still has the connection: it may have closed it first.
  if (XcbConnection() == shared->connection) xcb_shm_detach(shared->connection, shared->segment);
  shmdt(shared->address);
  delete shared;
}

}  // namespace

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

QImage WindowPut::MakeImage(QSize size) {
  shared_ = nullptr;
  if (gc_ != 0 && !shareTried_) {
    shareTried_ = true;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection_, &xcb_shm_id);
    shareable_ = extension != nullptr && extension->present;
  }
  if (!shareable_ || size.isEmpty()) return QImage(size, QImage::Format_ARGB32_Premultiplied);
  const std::size_t bytes = static_cast<std::size_t>(size.width()) * size.height() * 4;
  const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void* address = id == -1 ? nullptr : shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) address = nullptr;
  xcb_shm_seg_t segment = 0;
  if (address != nullptr) {
    segment = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment, id, 1));
    if (error != nullptr) {
      std::free(error);
      shmdt(address);
      address = nullptr;
    }
  }
  // Marked for removal at once: it goes with the last detach, even when the clock is killed.
  if (id != -1) shmctl(id, IPC_RMID, nullptr);
  if (address == nullptr) {
    shareable_ = false;
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
  }
  auto* info = new SharedSegment{connection_, segment, address};
  QImage image(static_cast<uchar*>(address), size.width(), size.height(), size.width() * 4,
               QImage::Format_ARGB32_Premultiplied, ReleaseSegment, info);
  segment_ = segment;
  shared_ = image.constBits();
  return image;
}

namespace {

// A request costs the server a microsecond or more and the client several; a pixel copied costs
// the server about 0.3 ns (Xvfb). A tick of a 1920-px face then goes in about 8 requests, not 70.
constexpr std::int64_t JOIN_WASTE_PIXELS = 16384;

}  // namespace

std::vector<QRect> JoinedRects(const QRegion& area, std::int64_t waste) {
  std::vector<QRect> joined;
  const auto pixels = [](const QRect& r) { return std::int64_t{r.width()} * r.height(); };
  std::int64_t covered = 0;
  for (const QRect& r : area) {
    if (!joined.empty()) {
      const QRect both = joined.back() | r;
      if (pixels(both) - covered - pixels(r) <= waste) {
        joined.back() = both;
        covered += pixels(r);
        continue;
      }
    }
    joined.push_back(r);
    covered = pixels(r);
  }
  return joined;
}

void WindowPut::Put(const QImage& image, const QRegion& area) {
  if (gc_ == 0) return;
  if (shared_ != nullptr && image.constBits() == shared_) {
    // The server reads the pixels while it takes each request, well before the next tick writes
    // them again; nothing waits for it. The image holds the whole face, so pixels a joined
    // rectangle takes in beside the area are the ones the window shows already.
    for (const QRect& r : JoinedRects(area & image.rect(), JOIN_WASTE_PIXELS)) {
      xcb_shm_put_image(
          connection_, window_, gc_, static_cast<std::uint16_t>(image.width()),
          static_cast<std::uint16_t>(image.height()), static_cast<std::uint16_t>(r.left()),
          static_cast<std::uint16_t>(r.top()), static_cast<std::uint16_t>(r.width()),
          static_cast<std::uint16_t>(r.height()), static_cast<std::int16_t>(r.left()),
          static_cast<std::int16_t>(r.top()), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
    }
    xcb_flush(connection_);
    return;
  }
  const auto put = [&](const QRect& r, const uchar* bits) {
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, gc_,
                  static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height()),
                  static_cast<std::int16_t>(r.left()), static_cast<std::int16_t>(r.top()), 0,
                  depth_, static_cast<std::uint32_t>(r.width()) * r.height() * 4, bits);
  };
  const bool packed = image.bytesPerLine() == image.width() * 4;
  for (const QRect& rect : (area & image.rect())) {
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
