#pragma once
// The look at a settings file's bytes that both platforms take before their engine reads it: the
// byte order mark and the XML declaration read one way, and bounds on what the engines would read
// slowly or differently. Whatever passes, the two engines read alike; whatever fails is refused
// on both, with where and why.

#include "xml/XmlDocument.h"

#include <cstddef>
#include <string>
#include <vector>

namespace xml {

// Elements inside elements; a skin's settings go three deep.
constexpr std::size_t MAX_SETTINGS_DEPTH = 64;
// Characters in a name: of an element, an attribute, a processing instruction or a reference.
constexpr std::size_t MAX_SETTINGS_NAME = 1000;
// In the whole file, namespace declarations included: the Windows engine compares each
// attribute of an element with every other, and each declaration with those before it.
constexpr std::size_t MAX_SETTINGS_ATTRIBUTES = 1000;
constexpr std::size_t MAX_SETTINGS_NAMESPACES = 100;

// The encodings a settings file may be in; the declaration names them so, in any case.
enum class SettingsEncoding { UTF8, UTF16_LE, UTF16_BE, ISO_8859_1, WINDOWS_1252, US_ASCII };

struct SettingsText {
  SettingsEncoding encoding = SettingsEncoding::UTF8;
  // NONE, NOT_WELL_FORMED (then `error` says where and why) or DOCUMENT_TYPE.
  XmlLoadFault fault = XmlLoadFault::NONE;
  XmlLoadError error;
};

// The whole of a regular file of at most SETTINGS_FILE_SIZE_CAP bytes, opened as the skin check
// opens files; false when it does not open, is no regular file, is larger, or is not read whole.
bool ReadSettingsFile(const std::wstring& path, std::vector<char>& bytes);

// The bytes' encoding, and whether they may go on to an engine.
SettingsText CheckSettingsText(const std::vector<char>& bytes);

}  // namespace xml
