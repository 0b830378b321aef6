#include "platform/Session.h"

#include <windows.h>
#include <gdiplus.h>

#include <string>

namespace platform {

namespace {

// SetDefaultDllDirectories came with Windows 8 (and an update of 7); without it, GDI+ is loaded
// by its full path first, so that the loader finds it loaded when it is first called.
void LoadDllsFromTheSystemFolder() {
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto setDirectories = reinterpret_cast<SetDirectories>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDirectories != nullptr && setDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
  SetDllDirectoryW(L"");
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length > 0 && length < MAX_PATH)
    LoadLibraryW((std::wstring(folder) + L"\\gdiplus.dll").c_str());
}

}  // namespace

ImagingSession::ImagingSession() {
  LoadDllsFromTheSystemFolder();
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
