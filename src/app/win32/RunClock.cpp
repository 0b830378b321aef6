#include "app/win32/ClockShell.h"

#include "face/DrawClock.h"
#include "platform/Files.h"
#include "platform/win32/ClockWindowWin32.h"
#include "skin/LoadSkin.h"
#include "skin/SkinFolder.h"

namespace {

const wchar_t CLASS_NAME[] = L"ClockWndCls";

void RegisterClockClass() {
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
  RegisterClassExW(&windowClass);
}

// Lists every skin folder in the menu and the command table; true when one of them loaded.
bool BuildMenu() {
  const SkinLoader load = [](const std::wstring& name) { return LoadSkin(name); };
  SkinCatalogue catalogue = BuildCatalogue(platform::ListFolder(SkinsFolder()), load);
  for (const MenuEntry& entry : catalogue.entries) {
    const UINT flags = entry.kind == MenuEntryKind::BREAK ? MF_MENUBARBREAK : MF_STRING;
    AppendMenuW(ClockMenu, flags, static_cast<UINT_PTR>(entry.identifier),
                entry.kind == MenuEntryKind::BREAK ? nullptr : entry.text.c_str());
  }
  SkinCommandTable = std::move(catalogue.commands);
  return catalogue.loaded;
}

// Nothing taken at start is left behind when no skin loads: the icon, the menu, the window, the
// class and COM all go before the process ends.
int FailStart() {
  MessageBoxW(platform::ClockWindow, L"Failed to load skin", L"Error", MB_ICONERROR | MB_OK);
  Shell_NotifyIconW(NIM_DELETE, &TrayIconData);
  DestroyMenu(ClockMenu);
  DestroyWindow(platform::ClockWindow);
  UnregisterClassW(CLASS_NAME, AppInstance);
  CoUninitialize();
  return -1;
}

}  // namespace

void CentreClockWindow(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  MoveWindow(window, CentredPosition(GetSystemMetrics(SM_CXSCREEN), width),
             CentredPosition(GetSystemMetrics(SM_CYSCREEN), height), width, height, FALSE);
}

int RunClock(HINSTANCE instance) {
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  CoInitialize(nullptr);
  AppInstance = instance;
  RegisterClockClass();
  platform::ClockWindow = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                                          CLASS_NAME, nullptr, WS_VISIBLE, 0, 0, 100, 100,
                                          nullptr, nullptr, AppInstance, nullptr);
  ShowWindow(platform::ClockWindow, SW_HIDE);
  ClockMenu = CreatePopupMenu();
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
  DestroyMenu(ClockMenu);
  KillTimer(platform::ClockWindow, CLOCK_TIMER_ID);
  UnregisterClassW(CLASS_NAME, AppInstance);
  CoUninitialize();
  return static_cast<int>(message.wParam);
}
