#pragma once
// A node's text written as ReadInt writes it, for tests of the engines' text put.

#include "xml/XmlDocument.h"

#include <string>

struct XmlNodeSeam {
  static bool SetText(XmlNode& node, const std::wstring& text) { return node.SetText(text); }
};
