// The faults pugixml lets through and the Windows engine refuses.

#include "xml/pugixml/PugiReader.h"

#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>

namespace xml::pugi_reader {

namespace {

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Well-formed UTF-8 of characters that XML allows (NotWellFormedTest's BadUtf8 and
// ForbiddenCharacters rows).
bool IsXmlText(const char* text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char lead = *p++;
    int more = lead < 0x80 ? 0 : lead >= 0xC2 && lead < 0xE0 ? 1 : lead >= 0xE0 && lead < 0xF0 ? 2
             : lead >= 0xF0 && lead < 0xF5 ? 3 : -1;
    if (more < 0) return false;
    char32_t c = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more, ++p) {
      if ((*p & 0xC0) != 0x80) return false;
      c = (c << 6) | (*p & 0x3F);
    }
    if (!IsXmlCharacter(c)) return false;  // also catches overlong and surrogate forms
  }
  return true;
}

bool IsNameCharacter(char c, bool first) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalpha(u) || c == '_' || c == ':' ||
         (!first && (std::isdigit(u) || c == '.' || c == '-'));
}

// Replaces the predefined and character references; false for a bare "&" or a reference that
// isn't one (NotWellFormedTest's BadReferences rows; a reference to a forbidden character is one
// of its ForbiddenCharacters rows; XmlDocumentTest.ReferencesAreDecoded). A reference to a
// declared entity stays as it is written: this reader never expands entities, so no file is
// fetched and no bomb goes off (HostileFileTest).
bool DecodeReferences(const char* raw, std::string& out) {
  out.clear();
  for (const char* p = raw; *p;) {
    if (*p != '&') {
      out += *p++;
      continue;
    }
    const char* end = std::strchr(p, ';');
    if (!end) return false;
    const std::string name(p + 1, end);
    p = end + 1;
    if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "amp") out += '&';
    else if (name == "apos") out += '\'';
    else if (name == "quot") out += '"';
    else if (name.size() > 1 && name[0] == '#') {
      const bool hex = name[1] == 'x';
      const std::string digits = name.substr(hex ? 2 : 1);
      if (digits.empty()) return false;
      char32_t code = 0;
      for (char d : digits) {
        const int value = std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                        : hex && std::isxdigit(static_cast<unsigned char>(d))
                            ? std::tolower(static_cast<unsigned char>(d)) - 'a' + 10
                            : -1;
        if (value < 0) return false;
        code = code * (hex ? 16 : 10) + static_cast<char32_t>(value);
        if (code > 0x10FFFF) return false;
      }
      if (!IsXmlCharacter(code)) return false;
      AppendUtf8(out, code);
    } else {
      if (name.empty() || !IsNameCharacter(name[0], true)) return false;
      for (char c : name) {
        if (!IsNameCharacter(c, false)) return false;
      }
      out += '&';
      out += name;
      out += ';';
    }
  }
  return true;
}

// NotWellFormedTest's DuplicateAttribute row.
bool HasDuplicateAttribute(pugi::xml_node element) {
  std::unordered_set<std::string> names;
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (!names.insert(attribute.name()).second) return true;
  }
  return false;
}

bool CheckNode(pugi::xml_node node, std::string& scratch) {
  if (!IsXmlText(node.name()) || !IsXmlText(node.value())) return false;
  if (node.type() == pugi::node_pcdata) {
    if (!DecodeReferences(node.value(), scratch)) return false;
    node.set_value(scratch.c_str());
  }
  if (node.type() != pugi::node_element) return true;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (!IsXmlText(attribute.name()) || !IsXmlText(attribute.value())) return false;
    if (!DecodeReferences(attribute.value(), scratch)) return false;
    attribute.set_value(scratch.c_str());
  }
  return !HasDuplicateAttribute(node);
}

}  // namespace

// Bytes that aren't UTF-8, characters XML forbids (also when written as references), a bare "&",
// an attribute given twice, and content beside the root element (NotWellFormedTest's
// ContentBesideTheRoot rows). The XML declaration goes: the Windows engine's XPath doesn't see it
// either.
bool CheckWellFormed(pugi::xml_document& document) {
  std::string scratch;
  for (pugi::xml_node top = document.first_child(); top;) {
    const pugi::xml_node next = top.next_sibling();
    switch (top.type()) {
      case pugi::node_declaration:
        document.remove_child(top);
        break;
      case pugi::node_pcdata:
        if (!IsAllSpace(top.value())) return false;
        document.remove_child(top);
        break;
      case pugi::node_cdata:
        return false;
      case pugi::node_element:
        if (top != document.document_element()) return false;
        break;
      default:
        if (!CheckNode(top, scratch)) return false;
        break;
    }
    top = next;
  }
  pugi::xml_node node = document.document_element();
  const pugi::xml_node root = node;
  while (node) {
    if (!CheckNode(node, scratch)) return false;
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != root && !node.next_sibling()) node = node.parent();
    node = node == root ? pugi::xml_node() : node.next_sibling();
  }
  return true;
}

// A declaration stands before the root element, so only the document's own children are looked
// at (XmlDocumentTest's DocumentType rows).
bool HasDocumentType(const pugi::xml_document& document) {
  for (pugi::xml_node top = document.first_child(); top; top = top.next_sibling()) {
    if (top.type() == pugi::node_doctype) return true;
  }
  return false;
}

}  // namespace xml::pugi_reader
