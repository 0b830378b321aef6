// A gdiplus.dll of a stranger's: loaded, it leaves a mark in the current folder, says so and ends
// the program at once with 86, before the program could do anything of its own. (Saying so also
// tells wine-run that wine did start the program.)

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    const HANDLE mark = CreateFileW(L"planted-gdiplus-loaded", GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, 0, nullptr);
    if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
    const char said[] = "a planted gdiplus.dll was loaded\n";
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), said, sizeof said - 1, &written, nullptr);
    ExitProcess(86);
  }
  return TRUE;
}
