// The floor the Windows clock is measured against: the same kind of window (layered, per-pixel
// alpha, on top, a tool window), showing at each whole second a face composed before it ran,
// handed over with UpdateLayeredWindowIndirect and the rectangle where that face differs from the
// one before. It wakes as simply as lands on the second under wine: a high-resolution waitable
// timer 2 ms before the second, then the rest waited in the process. Nothing is composed or
// decided while it runs, so what the clock spends beyond it is the clock's own.
//
// It shows the first skin of Theme/ beside it, the minute it started in, one face a second.

#include "face/DrawClock.h"
#include "platform/FaceFrame.h"
#include "platform/Session.h"
#include "platform/win32/FaceBitmap.h"
#include "skin/ReadSkin.h"
#include "skin/SkinFolder.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {

constexpr long long TICKS_PER_SECOND = 10'000'000;  // FILETIME's unit, 100 ns
constexpr long long TIMER_LEAD = 20'000;            // 2 ms

long long Now() {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  return static_cast<long long>((static_cast<unsigned long long>(now.dwHighDateTime) << 32) |
                                now.dwLowDateTime);
}

using DelayCall = LONG(NTAPI*)(BOOLEAN, const LARGE_INTEGER*);

DelayCall Delay() {
  const FARPROC call = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtDelayExecution");
  return reinterpret_cast<DelayCall>(reinterpret_cast<void*>(call));
}

// One face of the minute and where it differs from the face of the second before.
struct Face {
  std::unique_ptr<platform::FaceBitmap> bitmap;
  RECT changed{};
};

RECT Difference(const platform::FaceBitmap& a, const platform::FaceBitmap& b) {
  RECT r{a.width, a.height, 0, 0};
  for (int y = 0; y < a.height; ++y) {
    const auto* rowA = reinterpret_cast<const std::uint32_t*>(a.bits) + std::size_t(y) * a.width;
    const auto* rowB = reinterpret_cast<const std::uint32_t*>(b.bits) + std::size_t(y) * b.width;
    for (int x = 0; x < a.width; ++x) {
      if (rowA[x] == rowB[x]) continue;
      // Rows are stored bottom-up.
      const LONG top = a.height - 1 - y;
      r.left = std::min<LONG>(r.left, x);
      r.right = std::max<LONG>(r.right, x + 1);
      r.top = std::min(r.top, top);
      r.bottom = std::max<LONG>(r.bottom, top + 1);
    }
  }
  if (r.left >= r.right) r = RECT{0, 0, 1, 1};
  return r;
}

std::vector<Face> ComposeMinute(const SkinRecord& skin) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  std::vector<Face> faces(60);
  for (int second = 0; second < 60; ++second) {
    const platform::FaceFrame frame = FaceFrameOf(skin, local.tm_hour, local.tm_min, second);
    auto bitmap = std::make_unique<platform::FaceBitmap>(frame.width, frame.height);
    if (!bitmap->HasPixels()) return {};
    for (std::size_t i = 0; i < frame.draws.size(); ++i) bitmap->Draw(frame.draws[i], i == 0);
    bitmap->PixelAt(0, 0);  // finishes GDI+'s drawing
    faces[second].bitmap = std::move(bitmap);
  }
  for (int second = 0; second < 60; ++second) {
    faces[second].changed = Difference(*faces[(second + 59) % 60].bitmap, *faces[second].bitmap);
  }
  return faces;
}

bool Present(HWND window, const Face& face, bool whole) {
  RECT rect{};
  GetWindowRect(window, &rect);
  POINT destination{rect.left, rect.top};
  SIZE size{face.bitmap->width, face.bitmap->height};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UPDATELAYEREDWINDOWINFO update{};
  update.cbSize = sizeof update;
  update.pptDst = whole ? &destination : nullptr;
  update.psize = whole ? &size : nullptr;
  update.hdcSrc = face.bitmap->memoryDc.Get();
  update.pptSrc = &source;
  update.pblend = &blend;
  update.dwFlags = ULW_ALPHA;
  update.prcDirty = whole ? nullptr : &face.changed;
  return UpdateLayeredWindowIndirect(window, &update) != FALSE;
}

LRESULT CALLBACK ReferenceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const platform::ImagingSession gdiplus;
  const platform::ComApartment com;
  const std::vector<SkinPlace> skins = ListSkinPlaces({SkinsFolder()});
  if (!gdiplus.Started() || !com.Started() || skins.empty()) return 2;
  SkinReading reading = ReadSkin(skins.front().folderPath);
  if (!reading.check.Passed() || !HasFace(reading.skin)) return 2;
  std::vector<Face> faces = ComposeMinute(reading.skin);
  if (faces.empty()) return 2;

  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = ReferenceProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = L"ReferenceClockCls";
  RegisterClassExW(&windowClass);
  const int width = faces[0].bitmap->width;
  const int height = faces[0].bitmap->height;
  const HWND window =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, windowClass.lpszClassName,
                      nullptr, WS_VISIBLE, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                      (GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                      instance, nullptr);
  if (window == nullptr) return 2;
  Present(window, faces[(Now() / TICKS_PER_SECOND) % 60], true);

  const DelayCall delay = Delay();
  const HANDLE timer = CreateWaitableTimerExW(
      nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer == nullptr || delay == nullptr) return 2;
  for (;;) {
    const long long next = (Now() / TICKS_PER_SECOND + 1) * TICKS_PER_SECOND;
    LARGE_INTEGER due;
    due.QuadPart = -std::max(1LL, next - TIMER_LEAD - Now());
    SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
    for (;;) {
      const DWORD woken =
          MsgWaitForMultipleObjectsEx(1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      if (woken == WAIT_OBJECT_0) break;
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) return 0;
        DispatchMessageW(&message);
      }
    }
    for (long long rest = next - Now(); rest > 0; rest = next - Now()) {
      LARGE_INTEGER wait;
      wait.QuadPart = -rest;
      delay(FALSE, &wait);
    }
    Present(window, faces[(Now() / TICKS_PER_SECOND) % 60], false);
  }
}
