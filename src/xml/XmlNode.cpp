// What a node does the same on every engine, over the engine's own text reads and writes.

#include "xml/DecimalText.h"
#include "xml/XmlDocument.h"

bool XmlNode::IsEmpty() const { return !engine_; }

std::wstring XmlNode::GetText() const {
  std::wstring text;
  QueryText(text);
  return text;
}

// ReadIntTest's empty, selfClosed and blank rows are written "0"; blankCdata, white space as the
// engine returns it, is not empty and is left alone.
std::int32_t XmlNode::ReadInt() {
  std::wstring text;
  QueryText(text);
  if (text.empty()) {
    text = L"0";
    SetText(text);
  }
  return xml::ParseDecimal(text);
}
