#pragma once
// What the settings hold where the clock finds nothing: the elements and attributes that are
// there instead, so that the author sees the mistake rather than the rule.

#include "xml/XmlDocument.h"

#include <cstddef>
#include <string>
#include <vector>

// Why "/skin/PART/filename" finds nothing: which step of it is missing and what stands there
// instead, e.g. "<skin> has no <secondNeedle>; it has <secondNeedel> (misspelt?), <dial>".
std::wstring MissingFileNameHint(XmlDocument& document, std::size_t part);

// What the part's element holds in place of its missing value element `value` ("centerX"):
// "; <dial> has <centrex> (misspelt?)", or "" when nothing like it is there.
std::wstring MissingValueHint(XmlDocument& document, std::size_t part, const std::wstring& value);

// The attributes of the part's element that carry what should be element text, e.g. "<dial> has
// attributes centerX, centerY: values go in elements: <centerX>100</centerX>"; "" when none.
// `covered` gets the value names they stand for.
std::wstring ValueAttributesHint(XmlDocument& document, std::size_t part,
                                 std::vector<std::wstring>* covered = nullptr);
