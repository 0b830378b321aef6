#pragma once
// skinclock-skin preview: a skin's face in the clock's own window at the current time, read again
// whenever a file of its folder changes. The readings are the same on both platforms; showing the
// window and watching the folder are each platform's own (qt/Preview.cpp, win32/Preview.cpp).

#include "app/Clock.h"

#include <string>
#include <vector>

namespace tool {

// A burst of changes (an editor writes a file in several steps) is read once, this long after
// its first change: well within the second an author waits.
constexpr int RELOAD_DELAY_MS = 150;

class PreviewSession {
 public:
  // `folder` names the skin folder as the user gave it.
  explicit PreviewSession(std::wstring folder);

  // Reads the skin afresh and prints its check verdict, as check does. A skin that loads is put
  // in use in the preview's clock (its CurrentSkin, its window's size, the face); a refused one
  // leaves the last good face, and a line says so. True when this reading brought the first face:
  // the window, until then without a size, is to be placed.
  bool Reload(Clock& clock);

  const std::wstring& Folder() const { return folder_; }
  // The folder's path, ending in a separator, and the folder above it.
  const std::wstring& FolderPath() const { return folderPath_; }
  const std::wstring& ParentPath() const { return parentPath_; }
  // How many readings there have been: a watch set up before the last one is to be set again.
  int Readings() const { return readings_; }

  // What to watch for changes: the folder, what lies in it, the files its settings named at the
  // last reading (which may lie elsewhere), and the folder above it.
  std::vector<std::wstring> WatchedPaths() const;
  // Whether a change reported on `path`, one of those, may change the reading: any but one in
  // the folder above that left the skin's folder there or not there as it was.
  bool MayChangeReading(const std::wstring& path) const;

 private:
  std::wstring folder_;
  std::wstring folderPath_;
  std::wstring parentPath_;
  bool folderWasThere_ = false;
  int readings_ = 0;
  bool showing_ = false;
  std::vector<std::wstring> named_;
};

// Makes a clock of its own, shows its window and watches the folder until Escape or a close ends
// the preview; the exit status. Needs the imaging and COM sessions started, as RunSkinTool does.
int RunPreview(PreviewSession& session);

}  // namespace tool
