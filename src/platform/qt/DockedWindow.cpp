#include "platform/qt/DockedWindow.h"

#include "platform/qt/CompositorWatch.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// Qt keeps each screen's origin as it is and scales only what lies beyond it.
QPoint Logical(QPoint device) {
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect logical = screen->geometry();
    const qreal ratio = screen->devicePixelRatio();
    if (QRect(logical.topLeft(), logical.size() * ratio).contains(device)) {
      return logical.topLeft() + (device - logical.topLeft()) / ratio;
    }
  }
  return device;
}

}  // namespace

std::optional<QPoint> DockedCorner(const QWindow& window) {
  xcb_connection_t* connection = XcbConnection();
  if (connection == nullptr) return std::nullopt;
  const auto id = static_cast<xcb_window_t>(window.winId());
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // All three asked at once: one round trip.
  const xcb_query_tree_cookie_t tree = xcb_query_tree(connection, id);
  const xcb_get_window_attributes_cookie_t attributes = xcb_get_window_attributes(connection, id);
  const xcb_translate_coordinates_cookie_t corner =
      xcb_translate_coordinates(connection, id, root, 0, 0);
  const ReplyPtr<xcb_query_tree_reply_t> placed(xcb_query_tree_reply(connection, tree, nullptr));
  const ReplyPtr<xcb_get_window_attributes_reply_t> shown(
      xcb_get_window_attributes_reply(connection, attributes, nullptr));
  const ReplyPtr<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(connection, corner, nullptr));
  if (!placed || !shown || !at || placed->parent == root ||
      shown->map_state != XCB_MAP_STATE_VIEWABLE) {
    return std::nullopt;
  }
  return Logical(QPoint(at->dst_x, at->dst_y));
}

}  // namespace platform
