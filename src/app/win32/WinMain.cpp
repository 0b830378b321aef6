#include "app/Shell.h"
#include "app/win32/RunClock.h"
#include "platform/Console.h"

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

std::vector<std::wstring> Arguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return arguments;
  // The first is the program.
  for (int i = 1; i < count; ++i) arguments.emplace_back(words[i]);
  LocalFree(words);
  return arguments;
}

}  // namespace

// Only --skin NAME changes anything, for a shortcut that starts with a skin; the show command
// changes nothing: the clock always comes up the same way.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  const StartArguments start = ReadStartArguments(Arguments());
  // A shortcut's mistake stops nothing: the clock starts as without it, and says so to a
  // redirected standard error.
  if (start.skinWithoutName) {
    platform::WriteStandardError(L"skinclock: --skin needs the name of a skin; it was ignored");
  }
  return RunClock(instance, start.skin);
}
