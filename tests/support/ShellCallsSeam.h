#pragma once
// A Windows shell's table of window-system calls, for a test to stand in for them.

#include "app/win32/ClockShell.h"

struct ShellCallsSeam {
  static ShellCalls& Of(ClockShell& shell) { return shell.calls_; }
};
