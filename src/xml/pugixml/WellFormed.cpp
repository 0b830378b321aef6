// The faults pugixml lets through and the Windows engine refuses.

#include "xml/pugixml/PugiReader.h"
#include "xml/Utf8.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

namespace xml::pugi_reader {

namespace {

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Where well-formed UTF-8 of characters that XML allows ends: the length of the text when it all
// is (NotWellFormedTest's BadUtf8 and ForbiddenCharacters rows). `why` says what stopped it.
std::size_t XmlTextLength(const char* text, std::string* why = nullptr) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* p = start;
  while (*p) {
    const unsigned char* at = p;
    const unsigned char lead = *p++;
    int more = lead < 0x80                   ? 0
               : lead >= 0xC2 && lead < 0xE0 ? 1
               : lead >= 0xE0 && lead < 0xF0 ? 2
               : lead >= 0xF0 && lead < 0xF5 ? 3
                                             : -1;
    bool utf8 = more >= 0;
    char32_t c = more <= 0 ? lead : lead & (0x3F >> more);
    for (; utf8 && more > 0; --more, ++p) {
      utf8 = (*p & 0xC0) == 0x80;
      c = (c << 6) | (*p & 0x3F);
    }
    // Also catches overlong and surrogate forms.
    if (!utf8 || !IsXmlCharacter(c)) {
      if (why != nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
        *why = utf8 ? std::string("a character XML does not allow (") + code + ")"
                    : "bytes that are not UTF-8 (a file in another encoding must say which in "
                      "its XML declaration)";
      }
      return static_cast<std::size_t>(at - start);
    }
  }
  return static_cast<std::size_t>(p - start);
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
// `bad` is where the reference that is not one begins.
bool DecodeReferences(const char* raw, std::string& out, std::size_t& bad) {
  out.clear();
  for (const char* p = raw; *p;) {
    if (*p != '&') {
      out += *p++;
      continue;
    }
    bad = static_cast<std::size_t>(p - raw);
    const char* end = std::strchr(p, ';');
    if (!end) return false;
    const std::string name(p + 1, end);
    p = end + 1;
    if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "amp")
      out += '&';
    else if (name == "apos")
      out += '\'';
    else if (name == "quot")
      out += '"';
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

// NotWellFormedTest's DuplicateAttribute row: the name given twice, or null.
const char* DuplicateAttribute(pugi::xml_node element) {
  std::unordered_set<std::string> names;
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (!names.insert(attribute.name()).second) return attribute.name();
  }
  return nullptr;
}

// Where a node begins in the parsed text, plus `within` bytes into its name or value.
std::ptrdiff_t OffsetOf(pugi::xml_node node, std::size_t within = 0) {
  const std::ptrdiff_t offset = node.offset_debug();
  return offset < 0 ? 0 : offset + static_cast<std::ptrdiff_t>(within);
}

bool Fail(Fault& fault, std::ptrdiff_t offset, std::string reason) {
  fault = {offset, std::move(reason)};
  return false;
}

bool CheckText(pugi::xml_node node, const char* text, Fault& fault) {
  std::string why;
  const std::size_t length = XmlTextLength(text, &why);
  return text[length] == '\0' || Fail(fault, OffsetOf(node, length), why);
}

bool CheckReferences(pugi::xml_node node, const char* text, std::string& scratch, Fault& fault) {
  std::size_t bad = 0;
  return DecodeReferences(text, scratch, bad) ||
         Fail(fault, OffsetOf(node, bad),
              "an & that begins no reference (write &amp; for the character itself)");
}

// NotWellFormedTest's Comments rows.
bool CheckComment(pugi::xml_node comment, Fault& fault) {
  const std::string value = comment.value();
  const std::size_t dashes = value.find("--");
  if (dashes == std::string::npos && (value.empty() || value.back() != '-')) return true;
  return Fail(fault, OffsetOf(comment, dashes == std::string::npos ? value.size() - 1 : dashes),
              "a comment that holds --, which XML allows only at its end");
}

bool CheckNode(pugi::xml_node node, std::string& scratch, Fault& fault) {
  if (!CheckText(node, node.name(), fault) || !CheckText(node, node.value(), fault)) return false;
  if (node.type() == pugi::node_comment) return CheckComment(node, fault);
  if (node.type() == pugi::node_pcdata) {
    if (!CheckReferences(node, node.value(), scratch, fault)) return false;
    node.set_value(scratch.c_str());
  }
  if (node.type() != pugi::node_element) return true;
  for (pugi::xml_attribute attribute : node.attributes()) {
    if (!CheckText(node, attribute.name(), fault) || !CheckText(node, attribute.value(), fault) ||
        !CheckReferences(node, attribute.value(), scratch, fault)) {
      fault.offset = OffsetOf(node);
      return false;
    }
    attribute.set_value(scratch.c_str());
  }
  if (const char* twice = DuplicateAttribute(node)) {
    return Fail(fault, OffsetOf(node),
                "attribute " + std::string(twice) + " given twice in <" + node.name() + ">");
  }
  return true;
}

// Where a top-level text's first character that is not white space lies.
std::size_t FirstNonSpace(const char* text) {
  std::size_t i = 0;
  while (text[i] != '\0' && IsXmlSpace(text[i])) ++i;
  return i;
}

}  // namespace

// Bytes that aren't UTF-8, characters XML forbids (also when written as references), a bare "&",
// an attribute given twice, "--" inside a comment, an XML declaration after anything else
// (NotWellFormedTest's Declaration rows), and content beside the root element
// (ContentBesideTheRoot rows). The XML declaration goes: the Windows engine's XPath doesn't see
// it either.
bool CheckWellFormed(pugi::xml_document& document, Fault& fault) {
  std::string scratch;
  const pugi::xml_node first = document.first_child();
  const pugi::xml_node root = document.document_element();
  bool rootSeen = false;
  for (pugi::xml_node top = first; top;) {
    const pugi::xml_node next = top.next_sibling();
    switch (top.type()) {
      case pugi::node_declaration:
        if (top != first) {
          return Fail(fault, OffsetOf(top) - 2,
                      "an XML declaration <?xml ...?> that does not begin the file");
        }
        document.remove_child(top);
        break;
      case pugi::node_pcdata:
        if (!IsAllSpace(top.value())) {
          return Fail(fault, OffsetOf(top, FirstNonSpace(top.value())),
                      rootSeen ? "text after the document element <" + std::string(root.name()) +
                                     "> has ended"
                      : root ? std::string("text before the document element")
                             : std::string("text, but no element to hold it"));
        }
        document.remove_child(top);
        break;
      case pugi::node_cdata:
        return Fail(fault, OffsetOf(top), "a CDATA section outside the document element");
      case pugi::node_element:
        if (top != root) {
          return Fail(fault, OffsetOf(top) - 1,
                      "a second document element <" + std::string(top.name()) +
                          ">: a file holds one, which holds the rest");
        }
        rootSeen = true;
        break;
      default:
        if (!CheckNode(top, scratch, fault)) return false;
        break;
    }
    top = next;
  }
  pugi::xml_node node = root;
  while (node) {
    if (!CheckNode(node, scratch, fault)) return false;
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
