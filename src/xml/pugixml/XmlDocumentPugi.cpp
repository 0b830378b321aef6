// The settings reader over pugixml, made to answer as the MSXML engine does on Windows so that a
// skin reads the same on both platforms.

#include "xml/XmlDocument.h"

#include "platform/Files.h"
#include "xml/DecimalText.h"
#include "xml/FileSizeCap.h"

#include <pugixml.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

// What the Windows engine keeps of the white space it drops from a document that doesn't
// preserve it: which nodes it followed, and which elements it began. Text reads put a single
// space there, as the engine's text does.
struct Tree {
  pugi::xml_document document;
  std::unordered_set<const pugi::xml_node_struct*> spaceAfter;
  std::unordered_set<const pugi::xml_node_struct*> spaceFirst;
};

// A node keeps its document alive, as a COM node reference does.
struct XmlNode::Engine {
  std::shared_ptr<Tree> tree;
  pugi::xpath_node node;
};

struct XmlDocument::Engine {
  std::shared_ptr<Tree> tree;
};

namespace {

// References are decoded by CheckWellFormed, which refuses the ones pugixml would let through.
// White-space-only text is kept until MatchWindowsEngine has noted where it stood. Fragment
// mode keeps text beside the root, so that it can be refused. Comments and processing
// instructions are nodes to the Windows engine too.
constexpr unsigned PARSE_OPTIONS = (pugi::parse_default & ~pugi::parse_escapes) |
                                   pugi::parse_ws_pcdata | pugi::parse_declaration |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_fragment;

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool IsAllSpace(const char* text) {
  for (; *text; ++text) {
    if (!IsXmlSpace(*text)) return false;
  }
  return true;
}

// The whole file, or false when it can't be read or is larger than the cap. Opened without
// blocking so that a pipe never stalls the clock; only a regular file is read.
bool ReadSettingsFile(const std::wstring& path, std::vector<char>& bytes) {
  const int fd = ::open(pugi::as_utf8(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<std::uint64_t>(info.st_size) <= xml::SETTINGS_FILE_SIZE_CAP;
  // Read one byte past the cap so that a file that grew since fstat is still refused.
  bytes.resize(ok ? static_cast<std::size_t>(xml::SETTINGS_FILE_SIZE_CAP) + 1 : 0);
  std::size_t used = 0;
  while (ok && used < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (got < 0) ok = false;
    if (got <= 0) break;
    used += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(used);
  return ok && used <= xml::SETTINGS_FILE_SIZE_CAP;
}

pugi::xml_node FirstElementChild(pugi::xml_node node) {
  pugi::xml_node child = node.first_child();
  while (child && child.type() != pugi::node_element) child = child.next_sibling();
  return child;
}

pugi::xml_node NextElementSibling(pugi::xml_node node) {
  pugi::xml_node next = node.next_sibling();
  while (next && next.type() != pugi::node_element) next = next.next_sibling();
  return next;
}

// A name no XPath name test can spell.
template <typename Named>
void HideName(Named named) {
  named.set_name(("{}" + std::string(named.name())).c_str());
}

struct Scope {
  bool defaultNamespace;
  bool preserveSpace;
};

// Drops the white-space-only text of an element that doesn't preserve it, noting where it was.
void DropBlankText(Tree& tree, pugi::xml_node element) {
  pugi::xml_node child = element.first_child();
  while (child) {
    const pugi::xml_node next = child.next_sibling();
    if (child.type() == pugi::node_pcdata && IsAllSpace(child.value())) {
      const pugi::xml_node before = child.previous_sibling();
      if (before) {
        tree.spaceAfter.insert(before.internal_object());
      } else {
        tree.spaceFirst.insert(element.internal_object());
      }
      element.remove_child(child);
    }
    child = next;
  }
}

// Makes the parsed tree read as the Windows engine reads the same file:
// - its XPath matches an unprefixed name only in no namespace, never sees namespace
//   declarations as attributes, and rejects prefixes (no selection namespaces are declared);
//   pugixml knows no namespaces, so every element in a namespace, every prefixed attribute and
//   every declaration gets a name that no name test matches;
// - white-space-only text goes unless xml:space="preserve" is in force.
// Iterative: a document may nest deeper than the stack allows.
void MatchWindowsEngine(Tree& tree) {
  std::vector<Scope> scopes;
  pugi::xml_node element = tree.document.document_element();
  while (element) {
    Scope scope = scopes.empty() ? Scope{false, false} : scopes.back();
    for (pugi::xml_attribute attribute : element.attributes()) {
      if (std::strcmp(attribute.name(), "xmlns") == 0) scope.defaultNamespace = *attribute.value() != 0;
      if (std::strcmp(attribute.name(), "xml:space") == 0) {
        scope.preserveSpace = std::strcmp(attribute.value(), "preserve") == 0;
      }
    }
    for (pugi::xml_attribute attribute : element.attributes()) {
      const char* name = attribute.name();
      if (std::strcmp(name, "xmlns") == 0 ||
          (std::strchr(name, ':') && std::strncmp(name, "xml:", 4) != 0)) {
        HideName(attribute);
      }
    }
    if (scope.defaultNamespace || std::strchr(element.name(), ':')) HideName(element);
    if (!scope.preserveSpace) DropBlankText(tree, element);
    scopes.push_back(scope);

    if (pugi::xml_node child = FirstElementChild(element)) {
      element = child;
      continue;
    }
    while (element) {
      scopes.pop_back();
      if (pugi::xml_node next = NextElementSibling(element)) {
        element = next;
        break;
      }
      element = element.parent();
      if (element.type() != pugi::node_element) element = pugi::xml_node();
    }
  }
}

bool PreservesSpace(pugi::xml_node node) {
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute space = node.attribute("xml:space")) {
      return std::strcmp(space.value(), "preserve") == 0;
    }
  }
  return false;
}

// The text of an element as the Windows engine gives it: descendant text and CDATA in document
// order, one space where dropped white space stood between two pieces (but not between two
// CDATA sections), and, unless white space is preserved, the ends trimmed where they are text
// rather than CDATA.
std::string ElementText(const Tree& tree, pugi::xml_node top) {
  enum class Piece { NONE, TEXT, CDATA };
  // One per open element: where its text began, and whether dropped white space waits to
  // become a space before its next piece. The engine decides each space within one element's
  // own text, so white space that opens an element never joins it to what came before.
  struct Level {
    std::size_t start;
    bool space;
  };
  std::vector<Level> levels{{0, false}};
  std::string text;
  Piece first = Piece::NONE, last = Piece::NONE;
  pugi::xml_node node = top.first_child();
  while (node) {
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata) {
      const Piece piece = type == pugi::node_cdata ? Piece::CDATA : Piece::TEXT;
      // The innermost level that already holds text decides; the levels inside it start here.
      std::size_t holder = levels.size();
      while (holder > 0 && levels[holder - 1].start == text.size()) levels[--holder].space = false;
      if (holder > 0) {
        Level& level = levels[holder - 1];
        if (level.space && !(piece == Piece::CDATA && last == Piece::CDATA)) text += ' ';
        level.space = false;
      }
      text += node.value();
      if (first == Piece::NONE) first = piece;
      last = piece;
    }
    if (type == pugi::node_element) {
      levels.push_back({text.size(), tree.spaceFirst.count(node.internal_object()) != 0});
    }
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    // Leave every node that is finished, noting the white space that followed each and the
    // white space left waiting at the end of each element.
    while (node != top) {
      if (node.type() == pugi::node_element) {
        const bool waiting = levels.back().space;
        levels.pop_back();
        if (waiting) levels.back().space = true;
      }
      if (tree.spaceAfter.count(node.internal_object())) levels.back().space = true;
      if (node.next_sibling()) break;
      node = node.parent();
    }
    node = node == top ? pugi::xml_node() : node.next_sibling();
  }
  if (!PreservesSpace(top)) {
    std::size_t begin = 0, end = text.size();
    if (first == Piece::TEXT) {
      while (begin < end && IsXmlSpace(text[begin])) ++begin;
    }
    if (last == Piece::TEXT) {
      while (end > begin && IsXmlSpace(text[end - 1])) --end;
    }
    text = text.substr(begin, end - begin);
  }
  return text;
}

std::string Trimmed(const char* value) {
  std::string text(value);
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsXmlSpace(text[begin])) ++begin;
  while (end > begin && IsXmlSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string NodeText(const Tree& tree, const pugi::xpath_node& found) {
  if (found.attribute()) return found.attribute().value();
  const pugi::xml_node node = found.node();
  switch (node.type()) {
    case pugi::node_element:
    case pugi::node_document:
      return ElementText(tree, node);
    case pugi::node_pcdata:
      return Trimmed(node.value());
    default:
      return node.value();
  }
}

// Forgets what was noted about a subtree that is about to go, so no later node that reuses its
// memory inherits it.
void ForgetSubtree(Tree& tree, pugi::xml_node top) {
  pugi::xml_node node = top;
  while (node) {
    tree.spaceAfter.erase(node.internal_object());
    tree.spaceFirst.erase(node.internal_object());
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node != top && !node.next_sibling()) node = node.parent();
    node = node == top ? pugi::xml_node() : node.next_sibling();
  }
}

bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Well-formed UTF-8 of characters that XML allows.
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

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool IsNameCharacter(char c, bool first) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || std::isalpha(u) || c == '_' || c == ':' ||
         (!first && (std::isdigit(u) || c == '.' || c == '-'));
}

// Replaces the predefined and character references; false for a bare "&" or a reference that
// isn't one. A reference to a declared entity stays as it is written: this reader never
// expands entities, so no file is fetched and no bomb goes off.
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

bool HasDuplicateAttribute(pugi::xml_node element) {
  std::unordered_set<std::string> names;
  for (pugi::xml_attribute attribute : element.attributes()) {
    if (!names.insert(attribute.name()).second) return true;
  }
  return false;
}

std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The encoding named by the XML declaration of a file without a byte order mark, lower case;
// "" when there is none.
std::string DeclaredEncoding(const std::vector<char>& bytes) {
  const std::string head(bytes.data(), std::min<std::size_t>(bytes.size(), 256));
  if (head.rfind("<?xml", 0) != 0) return {};
  const std::size_t end = head.find("?>");
  std::size_t at = head.find("encoding");
  if (end == std::string::npos || at == std::string::npos || at > end) return {};
  at += 8;
  while (at < end && (IsXmlSpace(head[at]) || head[at] == '=')) ++at;
  if (at >= end || (head[at] != '"' && head[at] != '\'')) return {};
  const std::size_t close = head.find(head[at], at + 1);
  if (close == std::string::npos || close > end) return {};
  return Lowered(head.substr(at + 1, close - at - 1));
}

// Windows-1252, the likeliest non-Unicode encoding of a skin written on Windows, which the
// Windows engine reads and pugixml doesn't: turned into UTF-8 before parsing.
void Windows1252ToUtf8(std::vector<char>& bytes) {
  static const char16_t HIGH[32] = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string utf8;
  utf8.reserve(bytes.size() * 2);
  for (char byte : bytes) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c < 0x80) {
      utf8 += byte;
    } else if (c < 0xA0) {
      AppendUtf8(utf8, HIGH[c - 0x80]);
    } else {
      AppendUtf8(utf8, c);
    }
  }
  bytes.assign(utf8.begin(), utf8.end());
}

// What the Windows engine makes of a declared encoding, given the file's bytes as pugixml
// found them: false where it refuses the file.
bool IsReadableEncoding(const std::string& declared, const std::vector<char>& bytes,
                        pugi::xml_encoding found) {
  if (declared.empty() || declared == "utf-8" || declared == "iso-8859-1" ||
      declared == "windows-1252" || declared == "utf-32") {
    return true;
  }
  if (declared == "utf-16") return found != pugi::encoding_utf8;
  if (declared == "us-ascii") {
    return std::none_of(bytes.begin(), bytes.end(), [](char c) { return c & 0x80; });
  }
  // Any other name would be misread as UTF-8.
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

// pugixml parses leniently; these are the faults it lets through that the Windows engine
// refuses: bytes that aren't UTF-8, characters XML forbids (also when written as references),
// a bare "&", an attribute given twice and content beside the root element. The references are
// decoded here. The XML declaration goes: the Windows engine's XPath doesn't see it either.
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

XmlNode::Engine* NewNode(const std::shared_ptr<Tree>& tree, const pugi::xpath_node& node) {
  return new XmlNode::Engine{tree, node};
}

}  // namespace

XmlNode::XmlNode() = default;
XmlNode::~XmlNode() = default;
XmlNode::XmlNode(XmlNode&& other) noexcept = default;
XmlNode& XmlNode::operator=(XmlNode&& other) noexcept = default;

bool XmlNode::IsEmpty() const { return !engine_; }

void XmlNode::Reset() { engine_.reset(); }

void XmlNode::Assign(const XmlNode& result) {
  engine_.reset();
  if (result.engine_) engine_.reset(NewNode(result.engine_->tree, result.engine_->node));
}

bool XmlNode::QueryText(std::wstring& out) const {
  if (!engine_) return false;
  out = pugi::as_wide(NodeText(*engine_->tree, engine_->node));
  return true;
}

bool XmlNode::SetText(const std::wstring& text) {
  if (!engine_) return false;
  const std::string value = pugi::as_utf8(text);
  if (pugi::xml_attribute attribute = engine_->node.attribute()) return attribute.set_value(value.c_str());
  pugi::xml_node node = engine_->node.node();
  if (node.type() != pugi::node_element) return node.set_value(value.c_str());
  // As the engine's text put: the element's whole content becomes the one text.
  while (pugi::xml_node child = node.first_child()) {
    ForgetSubtree(*engine_->tree, child);
    node.remove_child(child);
  }
  engine_->tree->spaceFirst.erase(node.internal_object());
  return value.empty() || node.append_child(pugi::node_pcdata).set_value(value.c_str());
}

std::wstring XmlNode::GetText() const {
  std::wstring text;
  QueryText(text);
  return text;
}

std::int32_t XmlNode::ReadInt() {
  std::wstring text;
  QueryText(text);
  if (text.empty()) {
    text = L"0";
    SetText(text);
  }
  return xml::ParseDecimal(text);
}

XmlDocument::XmlDocument() = default;

XmlDocument::~XmlDocument() { Close(); }

void XmlDocument::Close() {
  path_.clear();
  engineVersion_ = 0;
  document_.reset();
}

bool XmlDocument::InitEngine() {
  Close();
  document_.reset(new Engine{std::make_shared<Tree>()});
  return true;
}

bool XmlDocument::Load(const std::wstring& path) {
  if (!platform::FileExists(path)) return false;
  std::vector<char> bytes;
  if (!ReadSettingsFile(path, bytes)) return false;
  const std::string declared = DeclaredEncoding(bytes);
  if (declared == "windows-1252") Windows1252ToUtf8(bytes);
  InitEngine();
  path_ = path;
  Tree& tree = *document_->tree;
  pugi::xml_document& document = tree.document;
  // No DOCTYPE is kept and no entity expanded, so nothing outside the file is ever fetched.
  const pugi::xml_parse_result parsed =
      document.load_buffer(bytes.data(), bytes.size(), PARSE_OPTIONS, pugi::encoding_auto);
  if (!parsed || !document.document_element() ||
      !IsReadableEncoding(declared, bytes, parsed.encoding) || !CheckWellFormed(document)) {
    // What pugixml parsed before the error is not a document.
    document.reset();
    return false;
  }
  MatchWindowsEngine(tree);
  return true;
}

XmlNode XmlDocument::GetDocumentElement() {
  XmlNode result;
  if (!document_) return result;
  const pugi::xml_node root = document_->tree->document.document_element();
  if (root) result.engine_.reset(NewNode(document_->tree, pugi::xpath_node(root)));
  return result;
}

XmlNode XmlDocument::SelectNode(const std::wstring& expression) {
  XmlNode result;
  if (GetDocumentElement().IsEmpty()) return result;
  XmlNode root = GetDocumentElement();
  XmlNode found;
  try {
    const pugi::xpath_query query(pugi::as_utf8(expression).c_str());
    const pugi::xpath_node node = query.evaluate_node(root.engine_->node);
    if (node) found.engine_.reset(NewNode(root.engine_->tree, node));
  } catch (const pugi::xpath_exception&) {
    // A rejected expression finds nothing.
  }
  result.Assign(found);
  return result;
}

std::int32_t XmlDocument::EngineVersion() const { return engineVersion_; }

const std::wstring& XmlDocument::Path() const { return path_; }
