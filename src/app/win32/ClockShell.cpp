#include "app/win32/ClockShell.h"

#include "app/Shell.h"
#include "platform/Console.h"

#include <cwchar>

namespace {

void CopyText(wchar_t* field, std::size_t capacity, const wchar_t* text) {
  std::wcsncpy(field, text, capacity);
  field[capacity - 1] = L'\0';
}

}  // namespace

ClockShell::~ClockShell() {
  if (window && IsWindow(window->Handle())) {
    SetWindowLongPtrW(window->Handle(), GWLP_USERDATA, 0);
  }
  ReleaseSkinImages(clock.CurrentSkin);
}

void ClockShell::TakeWindow(HWND handle) {
  window.emplace(handle);
  clock.window = &*window;
}

void AppendCatalogue(HMENU menu, const SkinCatalogue& catalogue) {
  HMENU list = menu;
  for (const MenuEntry& entry : catalogue.entries) {
    const auto identifier = static_cast<UINT_PTR>(entry.identifier);
    switch (entry.kind) {
      case MenuEntryKind::LIST:
        // Destroyed with the menu it is appended to.
        list = CreatePopupMenu();
        if (list == nullptr) {
          list = menu;
        } else {
          AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(list),
                      entry.text.c_str());
        }
        break;
      case MenuEntryKind::SKIN: AppendMenuW(list, MF_STRING, identifier, entry.text.c_str()); break;
      case MenuEntryKind::BREAK: AppendMenuW(menu, MF_MENUBARBREAK, identifier, nullptr); break;
      case MenuEntryKind::EXIT: AppendMenuW(menu, MF_STRING, identifier, entry.text.c_str()); break;
    }
  }
}

namespace {

HMENU ListOf(HMENU menu, const SkinEntryPlace& place) {
  return place.inList ? GetSubMenu(menu, static_cast<int>(place.list)) : menu;
}

}  // namespace

void MarkSkinInUse(ClockShell& shell, std::int32_t identifier) {
  if (shell.ClockMenu == nullptr || shell.SkinCommandTable.empty()) return;
  const std::size_t skins = shell.SkinCommandTable.size();
  // A radio group lies within one menu: the list that held the mark gives it up. By position, as
  // a search by identifier would make a long list cost its square.
  if (shell.markedSkin != 0 && shell.markedSkin != identifier) {
    const SkinEntryPlace before = PlaceOfSkinEntry(shell.markedSkin, skins);
    CheckMenuItem(ListOf(shell.ClockMenu, before), static_cast<UINT>(before.position),
                  MF_BYPOSITION | MF_UNCHECKED);
  }
  const SkinEntryPlace place = PlaceOfSkinEntry(identifier, skins);
  CheckMenuRadioItem(ListOf(shell.ClockMenu, place), 0, static_cast<UINT>(place.count - 1),
                     static_cast<UINT>(place.position), MF_BYPOSITION);
  shell.markedSkin = identifier;
}

void AddTrayIcon(ClockShell& shell, HWND window) {
  NOTIFYICONDATAW& icon = shell.TrayIconData;
  icon = {};
  icon.cbSize = TRAY_RECORD_SIZE;
  icon.hWnd = window;
  icon.uID = TRAY_ICON_ID;
  icon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP | NIF_INFO;
  icon.uCallbackMessage = WM_TRAY_NOTIFY;
  icon.hIcon = LoadIconW(shell.AppInstance, MAKEINTRESOURCEW(ICON_RESOURCE));
  CopyText(icon.szTip, ARRAYSIZE(icon.szTip), TRAY_TIP);
  CopyText(icon.szInfo, ARRAYSIZE(icon.szInfo), BALLOON_TEXT);
  icon.uTimeout = 0;
  CopyText(icon.szInfoTitle, ARRAYSIZE(icon.szInfoTitle), BALLOON_TITLE);
  icon.dwInfoFlags = NIIF_INFO;
  shell.Calls().notifyIcon(NIM_ADD, &icon);
}

void ReAddTrayIcon(const ClockShell& shell) {
  NOTIFYICONDATAW again = shell.TrayIconData;
  again.uFlags &= ~static_cast<UINT>(NIF_INFO);
  shell.Calls().notifyIcon(NIM_ADD, &again);
}

void ShowRefusal(const ClockShell& shell, const std::wstring& text) {
  platform::WriteStandardError(L"skinclock: " + std::wstring(REFUSED_TITLE) + L": " + text);
  NOTIFYICONDATAW balloon = shell.TrayIconData;
  balloon.uFlags = NIF_INFO;
  CopyText(balloon.szInfoTitle, ARRAYSIZE(balloon.szInfoTitle), REFUSED_TITLE);
  CopyText(balloon.szInfo, ARRAYSIZE(balloon.szInfo), text.c_str());
  balloon.dwInfoFlags = NIIF_WARNING;
  shell.Calls().notifyIcon(NIM_MODIFY, &balloon);
}
