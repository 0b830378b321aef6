#include "platform/Session.h"

#include <windows.h>
#include <gdiplus.h>

namespace platform {

namespace {
ULONG_PTR GdiplusToken = 0;
}

ImagingSession::ImagingSession() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  Gdiplus::GdiplusStartup(&GdiplusToken, &input, nullptr);
}

ImagingSession::~ImagingSession() { Gdiplus::GdiplusShutdown(GdiplusToken); }

ComApartment::ComApartment() { CoInitialize(nullptr); }
ComApartment::~ComApartment() { CoUninitialize(); }

}  // namespace platform
