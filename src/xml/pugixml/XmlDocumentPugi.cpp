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

#include <cstring>
#include <vector>

// A node keeps its document alive, as a COM node reference does.
struct XmlNode::Engine {
  std::shared_ptr<pugi::xml_document> document;
  pugi::xpath_node node;
};

struct XmlDocument::Engine {
  std::shared_ptr<pugi::xml_document> document;
};

namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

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
void HideName(pugi::xml_node element) {
  element.set_name(("{}" + std::string(element.name())).c_str());
}
void HideName(pugi::xml_attribute attribute) {
  attribute.set_name(("{}" + std::string(attribute.name())).c_str());
}

// MSXML's XPath matches an unprefixed name only in no namespace, never sees namespace
// declarations as attributes, and rejects prefixes (no selection namespaces are declared).
// pugixml knows no namespaces, so every element in a namespace, every prefixed attribute and
// every declaration gets a name that no name test matches. Iterative: a document may nest
// deeper than the stack allows.
void HideNamespacedNames(pugi::xml_node root) {
  std::vector<bool> defaultInScope;
  pugi::xml_node element = root;
  while (element) {
    bool defaultNamespace = !defaultInScope.empty() && defaultInScope.back();
    for (pugi::xml_attribute attribute : element.attributes()) {
      if (std::strcmp(attribute.name(), "xmlns") == 0) defaultNamespace = *attribute.value() != 0;
    }
    for (pugi::xml_attribute attribute : element.attributes()) {
      if (std::strcmp(attribute.name(), "xmlns") == 0 || std::strchr(attribute.name(), ':')) {
        HideName(attribute);
      }
    }
    if (defaultNamespace || std::strchr(element.name(), ':')) HideName(element);
    defaultInScope.push_back(defaultNamespace);

    if (pugi::xml_node child = FirstElementChild(element)) {
      element = child;
      continue;
    }
    while (element) {
      defaultInScope.pop_back();
      if (pugi::xml_node next = NextElementSibling(element)) {
        element = next;
        break;
      }
      element = element.parent();
      if (element.type() != pugi::node_element) element = pugi::xml_node();
    }
  }
}

// Concatenated text of every text and CDATA node below, in document order.
std::string DescendantText(pugi::xml_node top) {
  std::string text;
  pugi::xml_node node = top.first_child();
  while (node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) text += node.value();
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != top && !node.next_sibling()) node = node.parent();
    node = node && node != top ? node.next_sibling() : pugi::xml_node();
  }
  return text;
}

std::string Trimmed(const std::string& text) {
  std::size_t first = 0, last = text.size();
  while (first < last && IsXmlSpace(text[first])) ++first;
  while (last > first && IsXmlSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::string NodeText(const pugi::xpath_node& found) {
  if (found.attribute()) return found.attribute().value();
  const pugi::xml_node node = found.node();
  switch (node.type()) {
    case pugi::node_element:
    case pugi::node_document:
      return Trimmed(DescendantText(node));
    default:
      return node.value();
  }
}

XmlNode::Engine* NewNode(const std::shared_ptr<pugi::xml_document>& document,
                         const pugi::xpath_node& node) {
  return new XmlNode::Engine{document, node};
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
  if (result.engine_) engine_.reset(NewNode(result.engine_->document, result.engine_->node));
}

bool XmlNode::QueryText(std::wstring& out) const {
  if (!engine_) return false;
  out = pugi::as_wide(NodeText(engine_->node));
  return true;
}

bool XmlNode::SetText(const std::wstring& text) {
  if (!engine_) return false;
  const std::string value = pugi::as_utf8(text);
  if (pugi::xml_attribute attribute = engine_->node.attribute()) return attribute.set_value(value.c_str());
  pugi::xml_node node = engine_->node.node();
  if (node.type() != pugi::node_element) return node.set_value(value.c_str());
  // As the engine's text put: the element's whole content becomes the one text.
  while (node.first_child()) node.remove_child(node.first_child());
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
  document_.reset(new Engine{std::make_shared<pugi::xml_document>()});
  return true;
}

bool XmlDocument::Load(const std::wstring& path) {
  if (!platform::FileExists(path)) return false;
  std::vector<char> bytes;
  if (!ReadSettingsFile(path, bytes)) return false;
  InitEngine();
  path_ = path;
  pugi::xml_document& document = *document_->document;
  // No DOCTYPE node is kept and no entity but the predefined and numeric ones is expanded, so
  // nothing outside the file is ever fetched.
  const pugi::xml_parse_result parsed =
      document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed || !document.document_element()) return false;
  HideNamespacedNames(document.document_element());
  return true;
}

XmlNode XmlDocument::GetDocumentElement() {
  XmlNode result;
  if (!document_) return result;
  const pugi::xml_node root = document_->document->document_element();
  if (root) result.engine_.reset(NewNode(document_->document, pugi::xpath_node(root)));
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
    if (node) found.engine_.reset(NewNode(root.engine_->document, node));
  } catch (const pugi::xpath_exception&) {
    // A rejected expression finds nothing.
  }
  result.Assign(found);
  return result;
}

std::int32_t XmlDocument::EngineVersion() const { return engineVersion_; }

const std::wstring& XmlDocument::Path() const { return path_; }
