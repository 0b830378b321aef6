#pragma once
// Pixels sent straight to an X window. Qt's backing store keeps a server pixmap of the window's
// size between its image and the window, and the server already keeps one for a window with an
// alpha channel (redirected, by a compositor or by the server itself): sending to the window
// leaves that one as the only copy the server holds. Where the server can read the clock's memory
// (MIT-SHM on a local server) the face's image lies in a shared segment, and a tick sends only
// which rectangles to take from it.

#include <QImage>
#include <QRegion>

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

namespace platform {

// The rectangles of `area` (in its own order) joined, one after another, while the rectangle that
// bounds a run takes in no more than `waste` pixels outside the area: each request costs the client
// and the server several microseconds, which pays for copying a few thousand pixels more.
std::vector<QRect> JoinedRects(const QRegion& area, std::int64_t waste);

class WindowPut {
 public:
  // With `mayShare` false, images are made in the clock's own memory and go through the socket,
  // as to a server that cannot read it.
  explicit WindowPut(bool mayShare = true) : shareTried_(!mayShare) {}
  ~WindowPut();
  WindowPut(const WindowPut&) = delete;
  WindowPut& operator=(const WindowPut&) = delete;

  // False, and nothing sent, where the window cannot take the face's pixels as they are: off X,
  // or a depth or byte order other than 32-bit pixels in this machine's order.
  bool Attach(xcb_window_t window);
  // Sends nothing from now on.
  void Detach();
  // A premultiplied image of `size` for the face, in memory the server reads where it can.
  QImage MakeImage(QSize size);
  // Sends `area` of `image` (premultiplied ARGB, one pixel per window pixel) to the same place
  // in the window: from the shared segment when `image` is the one MakeImage put there, else in
  // requests the server takes through the socket.
  void Put(const QImage& image, const QRegion& area);

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t window_ = 0;
  xcb_gcontext_t gc_ = 0;
  std::uint8_t depth_ = 0;
  std::size_t requestBytes_ = 0;
  // Until a segment fails to attach (a remote server, say): then the socket from then on.
  bool shareTried_ = false;
  bool shareable_ = false;
  std::uint32_t segment_ = 0;
  const uchar* shared_ = nullptr;
  // Parts of rows laid out as a request takes them.
  std::vector<std::uint32_t> gathered_;
};

}  // namespace platform
