#include "app/win32/RunClock.h"

// The command line and the show command change nothing: the clock always comes up the same way.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return RunClock(instance); }
