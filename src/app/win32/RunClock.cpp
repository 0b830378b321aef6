#include "app/LoadSkin.h"
#include "app/Shell.h"
#include "app/win32/ClockShell.h"

#include "face/DrawClock.h"
#include "platform/Files.h"
#include "platform/Session.h"
#include "platform/win32/ClockWindowWin32.h"
#include "platform/win32/Guards.h"
#include "skin/SkinFolder.h"

namespace {

const wchar_t CLASS_NAME[] = L"ClockWndCls";

WNDCLASSEXW ClockClass() {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = AppInstance;
  windowClass.hIcon = nullptr;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = CLASS_NAME;
  windowClass.hIconSm = nullptr;
  return windowClass;
}

// Lists every skin folder in the menu and the command table; true when one of them loaded.
bool BuildMenu() {
  SkinCatalogue catalogue = BuildCatalogue(platform::ListFolder(SkinsFolder()), LoadSkin);
  for (const MenuEntry& entry : catalogue.entries) {
    const UINT flags = entry.kind == MenuEntryKind::BREAK ? MF_MENUBARBREAK : MF_STRING;
    AppendMenuW(ClockMenu, flags, static_cast<UINT_PTR>(entry.identifier),
                entry.kind == MenuEntryKind::BREAK ? nullptr : entry.text.c_str());
  }
  SkinCommandTable = std::move(catalogue.commands);
  return catalogue.loaded;
}

// Nothing taken at start is left behind when no skin loads: the icon and the window go here, the
// menu, the class and COM with RunClock's guards.
int FailStart() {
  MessageBoxW(platform::ClockWindow, FAILURE_TEXT, FAILURE_CAPTION, MB_ICONERROR | MB_OK);
  Shell_NotifyIconW(NIM_DELETE, &TrayIconData);
  DestroyWindow(platform::ClockWindow);
  return -1;
}

}  // namespace

int RunClock(HINSTANCE instance) {
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  const platform::ComApartment com;
  AppInstance = instance;
  const platform::RegisteredClass clockClass(ClockClass());
  // Never destroyed on a normal end: the window goes with the process.
  platform::ClockWindow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                          CLASS_NAME, nullptr, WS_VISIBLE, 0, 0, 100, 100,
                                          nullptr, nullptr, AppInstance, nullptr);
  ShowWindow(platform::ClockWindow, SW_HIDE);
  // Made before the menu, so that at the end the menu goes first, then the timer, the class and
  // COM, in that order.
  const platform::TimerScope timer(platform::ClockWindow, CLOCK_TIMER_ID);
  const platform::MenuHandle menu(CreatePopupMenu());
  ClockMenu = menu.Get();
  if (!BuildMenu()) return FailStart();

  CentreClockWindow(platform::ClockWindow);
  ArmClockTimer(platform::ClockWindow);
  ShowWindow(platform::ClockWindow, SW_SHOWNORMAL);
  UpdateWindow(platform::ClockWindow);
  DrawClock();

  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) != 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}
