#include "platform/Session.h"

#include <windows.h>
#include <gdiplus.h>

namespace platform {

ImagingSession::ImagingSession() {
  Gdiplus::GdiplusStartupInput input;  // version 1, no callback, nothing suppressed
  ULONG_PTR token = 0;
  started_ = Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok;
  token_ = static_cast<std::uintptr_t>(token);
}

ImagingSession::~ImagingSession() {
  if (started_) Gdiplus::GdiplusShutdown(static_cast<ULONG_PTR>(token_));
}

// S_FALSE (already initialised here) counts too, and is undone the same way.
ComApartment::ComApartment() { started_ = SUCCEEDED(CoInitialize(nullptr)); }
ComApartment::~ComApartment() {
  if (started_) CoUninitialize();
}

}  // namespace platform
