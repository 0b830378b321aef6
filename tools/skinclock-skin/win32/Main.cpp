// skinclock-skin on Windows: a console program; GDI+ decodes and draws, MSXML reads the settings.

#include "../SkinTool.h"
#include "../ToolPlatform.h"
#include "platform/Session.h"
#include "platform/win32/Guards.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

int main() {
  // The wide command line, so folder names outside the console's code page survive.
  int count = 0;
  std::vector<std::wstring> args;
  {
    const platform::LocalBlock argv(CommandLineToArgvW(GetCommandLineW(), &count));
    const auto* const words = static_cast<wchar_t* const*>(argv.Get());
    for (int i = 1; words != nullptr && i < count; ++i) args.emplace_back(words[i]);
  }

  // GDI+ first, then COM, as the clock starts them; ended in the reverse order.
  const platform::ImagingSession imaging;
  const platform::ComApartment com;
  if (!imaging.Started() || !com.Started()) {
    tool::PrintErrorLine(L"skinclock-skin: GDI+ or COM could not be started");
    return tool::EXIT_REFUSED;
  }
  return tool::RunSkinTool(args);
}
