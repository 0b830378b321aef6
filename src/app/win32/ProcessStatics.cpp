// The process-wide objects, in one translation unit so that they are set up in this order and
// torn down in the reverse one.

#include "app/win32/ClockShell.h"

#include "platform/Session.h"
#include "skin/CurrentSkin.h"

namespace {

struct SkinImagesAtExit {
  ~SkinImagesAtExit() { ReleaseSkinImages(); }
};

// Images are GDI+ objects: any still held must go before GDI+ shuts down, not after.
struct ImagingForProcess {
  ~ImagingForProcess() { ReleaseSkinImages(); }
  platform::ImagingSession session;
};

SkinImagesAtExit ReleaseAtExit;

}  // namespace

SkinCommandMap SkinCommandTable;

namespace {
ImagingForProcess Imaging;
}
