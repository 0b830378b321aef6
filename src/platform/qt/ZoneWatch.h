#pragma once
// Tells when the system's time zone file may have changed, from the kernel's file events, so the
// zone is read again only then: glibc's localtime would look at the file at every call.

#include <string>

namespace platform {

class ZoneFileWatch {
 public:
  // Watches the file at `path` (through a link, the file it leads to) and its name in its
  // folder, where a new zone is put by replacing the link or the file.
  explicit ZoneFileWatch(std::string path);
  ~ZoneFileWatch();
  ZoneFileWatch(const ZoneFileWatch&) = delete;
  ZoneFileWatch& operator=(const ZoneFileWatch&) = delete;

  // The descriptor that turns readable when events wait; -1 when no watch could be made.
  int Descriptor() const { return fd_; }

  // Reads the waiting events without blocking; true when any concerns the zone file.
  bool TakeChange();

 private:
  void WatchFile();

  std::string path_;
  std::string name_;
  int fd_ = -1;
  int folderWatch_ = -1;
  int fileWatch_ = -1;
};

}  // namespace platform
