#include "platform/Session.h"

#include <windows.h>
#include <gdiplus.h>

namespace platform {

ImagingSession::ImagingSession() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  token_ = static_cast<std::uintptr_t>(token);
}

ImagingSession::~ImagingSession() { Gdiplus::GdiplusShutdown(static_cast<ULONG_PTR>(token_)); }

ComApartment::ComApartment() { CoInitialize(nullptr); }
ComApartment::~ComApartment() { CoUninitialize(); }

}  // namespace platform
