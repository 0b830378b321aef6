#pragma once
// Files and folders as the skin rules need them. Paths are wide strings built by plain
// concatenation with PATH_SEPARATOR.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

extern const wchar_t PATH_SEPARATOR;

// A file opened for reading while others may go on reading and writing it, without blocking, and
// held open until this goes. The one test of whether a file is present is whether it opens so; a
// folder never does. The skin check keeps each picture it passed this way and the decoder reads
// that same file: a picture opens once, and what passed the check is what is drawn.
class OpenedFile {
 public:
  // Holds no file, and no reason why not.
  OpenedFile() = default;
  explicit OpenedFile(const std::wstring& path);
  ~OpenedFile() { Close(); }
  OpenedFile(OpenedFile&& other) noexcept
      : handle_(std::exchange(other.handle_, NONE)), whyNot_(std::move(other.whyNot_)) {}
  OpenedFile& operator=(OpenedFile&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = std::exchange(other.handle_, NONE);
      whyNot_ = std::move(other.whyNot_);
    }
    return *this;
  }
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;

  bool IsOpen() const { return handle_ != NONE; }
  // Why the path did not open, in a few words ("No such file", "it is a folder"), told at the
  // open; empty when it is open.
  const std::wstring& WhyNotOpen() const { return whyNot_; }
  // The size of what was opened when it is a regular file (on Windows, a file on disk); none for
  // a pipe, a device or anything else that a read could hold up, and none when nothing is open.
  std::optional<std::uint64_t> RegularFileSize() const;
  // Up to `size` bytes on from where the last read ended, without waiting for any that have not
  // come; how many were read.
  std::size_t Read(void* buffer, std::size_t size);
  // Where the open file lies, every link and ".." resolved, as the system names it; empty when
  // nothing is open or the system can't say.
  std::wstring ResolvedPath() const;

 private:
  // The descriptor on Linux, the HANDLE on Windows, where -1 is INVALID_HANDLE_VALUE.
  static constexpr std::intptr_t NONE = -1;
  void Close();

  std::intptr_t handle_ = NONE;
  std::wstring whyNot_;
};

// Whether the path opens as OpenedFile opens it; the file is closed again at once.
bool FileExists(const std::wstring& path);

// Why the path fails FileExists, from the same open; empty when it passes.
std::wstring WhyFileDoesNotOpen(const std::wstring& path);

// True when the path names a folder.
bool IsFolder(const std::wstring& path);

// The size in bytes of the file the path names; -1 for a folder or a path that can't be read.
std::int64_t FileSize(const std::wstring& path);

// The folder's path with every link and ".." resolved, ending in a separator; empty when it does
// not resolve to a folder.
std::wstring ResolvedFolder(const std::wstring& folder);

// True when a resolved path lies inside a resolved folder (ending in a separator), names compared
// as the system compares them.
bool LiesWithin(const std::wstring& resolvedPath, const std::wstring& resolvedFolder);

// The executable's full path (symbolic links resolved on Linux); empty when it can't be read.
std::wstring ModulePath();

struct FolderEntry {
  std::wstring name;
  bool isFolder = false;
};

// Every entry of the folder, "." and ".." included where the system lists them, in the order the
// skins are offered: the system's own on Windows, by name without regard to case on Linux.
// Empty when the folder can't be read.
std::vector<FolderEntry> ListFolder(const std::wstring& folder);

}  // namespace platform
