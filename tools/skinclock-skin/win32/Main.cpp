// skinclock-skin on Windows: a console program; GDI+ decodes and draws, MSXML reads the settings.

#include "../SkinTool.h"
#include "platform/Session.h"

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

int main() {
  // The wide command line, so folder names outside the console's code page survive.
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; argv != nullptr && i < count; ++i) args.emplace_back(argv[i]);
  if (argv != nullptr) LocalFree(argv);

  platform::ComApartment com;
  platform::ImagingSession imaging;
  return tool::RunSkinTool(args);
}
