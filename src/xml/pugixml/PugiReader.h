#pragma once
// The pieces of the Linux settings reader, which makes pugixml answer as the Windows engine does:
// the one code page beside Unicode (Windows1252.cpp), the faults the Windows engine refuses
// (WellFormed.cpp), how the tree reads as text (WindowsText.cpp), and where and why a file is not
// well formed (ParseError.cpp). XmlDocumentPugi.cpp puts them together behind XmlDocument. Beside
// each rule, a comment names the test rows that pin it.

#include "xml/XmlDocument.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

namespace xml::pugi_reader {

// References are decoded by CheckWellFormed, which refuses the ones pugixml would let through.
// White-space-only text is kept until MatchWindowsEngine has noted where it stood. Fragment mode
// keeps text beside the root, so that it can be refused. Comments and processing instructions
// are nodes to the Windows engine too. A document type declaration is kept as a node only so
// that the document can be refused for it.
constexpr unsigned PARSE_OPTIONS =
    (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata | pugi::parse_declaration |
    pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment | pugi::parse_doctype;

inline bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool IsAllSpace(const char* text) {
  for (; *text; ++text) {
    if (!IsXmlSpace(*text)) return false;
  }
  return true;
}

// What the Windows engine keeps of the white space it drops from a document that doesn't
// preserve it: which nodes it followed, and which elements it began. Text reads put a single
// space there, as the engine's text does.
struct Tree {
  pugi::xml_document document;
  std::unordered_set<const pugi::xml_node_struct*> spaceAfter;
  std::unordered_set<const pugi::xml_node_struct*> spaceFirst;
};

// Windows1252.cpp

// Windows-1252 bytes turned into UTF-8, which the Windows engine reads and pugixml doesn't.
void Windows1252ToUtf8(std::vector<char>& bytes);

// A fault in the parsed text: where it lies (an offset into ParsedText) and what it is.
struct Fault {
  std::ptrdiff_t offset = 0;
  std::string reason;
};

// WellFormed.cpp

// False, with the first fault, for a fault pugixml lets through and the Windows engine refuses;
// decodes the references and drops the XML declaration on the way.
bool CheckWellFormed(pugi::xml_document& document, Fault& fault);
// True when the parsed document holds a document type declaration.
bool HasDocumentType(const pugi::xml_document& document);

// WindowsText.cpp

// Makes the parsed tree read as the Windows engine reads the same file: names in a namespace
// hidden from XPath, white-space-only text dropped where it does not preserve it.
void MatchWindowsEngine(Tree& tree);
// The text of a found node as the Windows engine gives it.
std::string NodeText(const Tree& tree, const pugi::xpath_node& found);
// Forgets what was noted about a subtree that is about to go, so no later node that reuses its
// memory inherits it.
void ForgetSubtree(Tree& tree, pugi::xml_node top);

// ParseError.cpp

// The file's text as pugixml parsed it from the bytes in this encoding: UTF-8, a byte order mark
// kept as U+FEFF. pugixml's offsets count bytes of this text.
std::string ParsedText(const std::vector<char>& bytes, pugi::xml_encoding encoding);
// What pugixml's own failure was, in words, with the names of the elements involved.
Fault ParseFault(const std::string& text, const pugi::xml_parse_result& result);
// The fault's line and column, counted in characters from 1 as an editor shows them.
XmlLoadError Locate(const std::string& text, const Fault& fault);

}  // namespace xml::pugi_reader
