#pragma once
// What a settings document records of its last load and engine, for tests to read.

#include "xml/XmlDocument.h"

#include <cstdint>
#include <string>

struct XmlDocumentSeam {
  static std::int32_t EngineVersion(const XmlDocument& document) { return document.engineVersion_; }
  static const std::wstring& Path(const XmlDocument& document) { return document.path_; }
};
