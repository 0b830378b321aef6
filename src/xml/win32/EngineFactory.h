#pragma once
// The one place the settings reader creates engine objects. Tests replace it to pretend that
// only some engine classes are registered, or to hand back an engine of their own.

#include <windows.h>

namespace xml {

using CreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

// CoCreateInstance unless a test has put something else here.
extern CreateInstanceFunction CreateEngineInstance;

}  // namespace xml
