#pragma once
// Where and why the Windows engine found a file not well formed.

#include "xml/XmlDocument.h"
#include "xml/win32/EngineFactory.h"

#include <windows.h>
#include <msxml2.h>

#include <string>

namespace xml {

// What the document's parseError tells after a failed load; line 0 when it names no place, as
// wine's engine never does.
XmlLoadError DocumentParseError(IXMLDOMDocument2* document);

// What the engine's SAX reader tells of the same file: its message at the first fatal error and
// where its locator stood, the reader made with `create`. Empty when no reader can be made or the
// reader finds no fault.
XmlLoadError ReaderParseError(CreateInstanceFunction create, const std::wstring& path);

}  // namespace xml
