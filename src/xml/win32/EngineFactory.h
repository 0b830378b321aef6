#pragma once
// How the settings reader creates engine objects: with CoCreateInstance, unless a test hands a
// document a function of its own, to pretend that only some engine classes are registered or to
// hand back an engine of its own.

#include "xml/XmlDocument.h"

#include <windows.h>

using CreateInstanceFunction = HRESULT(WINAPI*)(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*);

struct EngineFactoryAccess {
  // From now on the document makes its engine objects with `create`.
  static void Use(XmlDocument& document, CreateInstanceFunction create) {
    document.engineFactory_ = reinterpret_cast<void (*)()>(create);
  }
  // What the document makes its engine objects with.
  static CreateInstanceFunction Of(const XmlDocument& document) {
    return document.engineFactory_ != nullptr
               ? reinterpret_cast<CreateInstanceFunction>(document.engineFactory_)
               : CoCreateInstance;
  }
};
