// The process-wide objects, in one translation unit so that they are set up in this order and
// torn down in the reverse one.

#include "app/win32/ClockShell.h"

#include "platform/Session.h"
#include "skin/CurrentSkin.h"

SkinCommandMap SkinCommandTable;

namespace {

// Images are GDI+ objects: any still held must go before GDI+ shuts down, not after, so the skin's
// images are released here and nowhere later.
struct ImagingForProcess {
  ~ImagingForProcess() { ReleaseSkinImages(); }
  platform::ImagingSession session;
};

ImagingForProcess Imaging;

}  // namespace
