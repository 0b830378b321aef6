#include "app/win32/RunClock.h"

#include "app/LoadSkin.h"
#include "app/Shell.h"
#include "app/win32/ClockPlacement.h"
#include "app/win32/ClockShell.h"
#include "app/win32/WndProc.h"

#include "platform/Console.h"
#include "platform/Files.h"
#include "platform/win32/Guards.h"
#include "skin/SkinFolder.h"

namespace {

const wchar_t CLASS_NAME[] = L"ClockWndCls";

WNDCLASSEXW ClockClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(WNDCLASSEXW);
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WndProc;
  windowClass.cbClsExtra = 0;
  windowClass.cbWndExtra = 0;
  windowClass.hInstance = instance;
  windowClass.hIcon = nullptr;
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszMenuName = nullptr;
  windowClass.lpszClassName = CLASS_NAME;
  windowClass.hIconSm = nullptr;
  return windowClass;
}

// Lists every skin folder in the menu and the command table; true when one of them loaded. Those
// tried and refused on the way go in `refused`.
bool BuildMenu(ClockShell& shell, StartRefusals& refused) {
  const SkinLoader load = [&shell, &refused](const std::wstring& name) {
    SkinCheck refusal;
    if (LoadSkin(shell.clock, name, &refusal)) return true;
    refused.Add(name, SkinFolderPath(name), refusal);
    return false;
  };
  SkinCatalogue catalogue = BuildCatalogue(platform::ListFolder(SkinsFolder()), load);
  AppendCatalogue(shell.ClockMenu, catalogue);
  if (catalogue.unlisted > 0) {
    OutputDebugStringW((L"skinclock: " + UnlistedSkinsText(catalogue.unlisted) + L"\n").c_str());
  }
  shell.SkinCommandTable = std::move(catalogue.commands);
  if (catalogue.loaded) MarkSkinInUse(shell, catalogue.inUse);
  return catalogue.loaded;
}

// Nothing taken at start is left behind when no skin loads: the window goes here (and the icon
// with it, in WM_DESTROY), the menu, the class and COM with RunClock's guards. Said on standard
// error too, for a clock started with it redirected.
int FailStart(HWND window, const StartRefusals& refused) {
  const std::wstring text = JoinedLines(NoSkinLines({SkinsFolder()}, refused));
  platform::WriteStandardError(L"skinclock: " + text);
  MessageBoxW(window, text.c_str(), FAILURE_CAPTION, MB_ICONERROR | MB_OK);
  DestroyWindow(window);
  return -1;
}

}  // namespace

int RunClock(HINSTANCE instance) {
  // First: the skin in use, the command table and GDI+, released after everything below; then
  // COM, as the skin tool starts them.
  ClockShell shell;
  SystemParametersInfoW(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
  const platform::ComApartment com;
  if (!shell.gdiplus.Started() || !com.Started()) {
    // No picture can be decoded and no settings file read: no skin can load.
    MessageBoxW(nullptr, FAILURE_TEXT, FAILURE_CAPTION, MB_ICONERROR | MB_OK);
    return -1;
  }
  shell.AppInstance = instance;
  const platform::RegisteredClass clockClass(ClockClass(instance));
  // Never destroyed on a normal end: the window goes with the process.
  const HWND window =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CLASS_NAME, nullptr,
                      WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, instance, &shell);
  shell.TakeWindow(window);
  ShowWindow(window, SW_HIDE);
  // Made before the menu, so that at the end the menu goes first, then the timer, the class and
  // COM, in that order.
  const platform::TimerScope timer(window, CLOCK_TIMER_ID);
  const platform::MenuHandle menu(CreatePopupMenu());
  shell.ClockMenu = menu.Get();
  StartRefusals refused;
  if (!BuildMenu(shell, refused)) return FailStart(window, refused);

  ShowClockWindow(window, shell.ticker);
  return RunTickingLoop(shell.ticker);
}
