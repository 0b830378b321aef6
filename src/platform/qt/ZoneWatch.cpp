#include "platform/qt/ZoneWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>

namespace platform {

namespace {
constexpr std::uint32_t FOLDER_EVENTS =
    IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE | IN_ATTRIB | IN_ONLYDIR;
constexpr std::uint32_t FILE_EVENTS =
    IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
}  // namespace

ZoneFileWatch::ZoneFileWatch(std::string path) : path_(std::move(path)) {
  const std::size_t slash = path_.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
  name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return;
  folderWatch_ = ::inotify_add_watch(fd_, folder.c_str(), FOLDER_EVENTS);
  if (folderWatch_ < 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  WatchFile();
}

ZoneFileWatch::~ZoneFileWatch() {
  if (fd_ >= 0) ::close(fd_);
}

void ZoneFileWatch::WatchFile() {
  // Through a link the watch follows to the zone data itself, which a package update rewrites;
  // the file may be missing for a moment while it is replaced, and then only the folder tells.
  const int previous = fileWatch_;
  fileWatch_ = ::inotify_add_watch(fd_, path_.c_str(), FILE_EVENTS);
  if (previous >= 0 && previous != fileWatch_) ::inotify_rm_watch(fd_, previous);
}

bool ZoneFileWatch::TakeChange() {
  if (fd_ < 0) return false;
  bool changed = false;
  alignas(inotify_event) char buffer[4096];
  while (true) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->wd == fileWatch_ ||
          (event->wd == folderWatch_ && event->len > 0 && name_ == event->name)) {
        changed = true;
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  // A replaced file or re-pointed link is a new file to follow.
  if (changed) WatchFile();
  return changed;
}

}  // namespace platform
