// The settings reader over pugixml, made to answer as the MSXML engine does on Windows so that a
// skin reads the same on both platforms. The rules it follows are in PugiReader.h's pieces.

#include "xml/XmlDocument.h"

#include "platform/Files.h"
#include "xml/SettingsText.h"
#include "xml/pugixml/PugiReader.h"

#include <pugixml.hpp>

#include <memory>
#include <string>
#include <vector>

using xml::pugi_reader::Tree;

// A node keeps its document alive, as a COM node reference does.
struct XmlNode::Engine {
  std::shared_ptr<Tree> tree;
  pugi::xpath_node node;
};

struct XmlDocument::Engine {
  std::shared_ptr<Tree> tree;
};

namespace {

XmlNode::Engine* NewNode(const std::shared_ptr<Tree>& tree, const pugi::xpath_node& node) {
  return new XmlNode::Engine{tree, node};
}

// NONE, or why the parsed document is not one. For NOT_WELL_FORMED, `fault` is set unless pugixml
// itself failed, which its result tells.
XmlLoadFault Judge(pugi::xml_document& document, const pugi::xml_parse_result& parsed,
                   xml::pugi_reader::Fault& fault) {
  using namespace xml::pugi_reader;
  if (!parsed) return XmlLoadFault::NOT_WELL_FORMED;
  if (!CheckWellFormed(document, fault)) return XmlLoadFault::NOT_WELL_FORMED;
  if (!document.document_element()) {
    fault = {0, "the file holds no element"};
    return XmlLoadFault::NOT_WELL_FORMED;
  }
  // The Windows engines refuse a declaration or read its entities; so that a skin reads the
  // same everywhere, none is accepted here either.
  return HasDocumentType(document) ? XmlLoadFault::DOCUMENT_TYPE : XmlLoadFault::NONE;
}

// pugixml's name for the encoding the look at the text found; windows-1252 is made UTF-8 first.
pugi::xml_encoding ParsedEncoding(xml::SettingsEncoding encoding) {
  switch (encoding) {
    case xml::SettingsEncoding::UTF16_LE: return pugi::encoding_utf16_le;
    case xml::SettingsEncoding::UTF16_BE: return pugi::encoding_utf16_be;
    case xml::SettingsEncoding::ISO_8859_1: return pugi::encoding_latin1;
    default: return pugi::encoding_utf8;
  }
}

}  // namespace

void XmlNode::EngineDeleter::operator()(Engine* engine) const noexcept { delete engine; }

void XmlNode::Assign(const XmlNode& result) {
  engine_.reset();
  if (result.engine_) engine_.reset(NewNode(result.engine_->tree, result.engine_->node));
}

bool XmlNode::QueryText(std::wstring& out) const {
  if (!engine_) return false;
  out = pugi::as_wide(xml::pugi_reader::NodeText(*engine_->tree, engine_->node));
  return true;
}

bool XmlNode::SetText(const std::wstring& text) {
  if (!engine_) return false;
  const std::string value = pugi::as_utf8(text);
  if (pugi::xml_attribute attribute = engine_->node.attribute()) {
    return attribute.set_value(value.c_str());
  }
  pugi::xml_node node = engine_->node.node();
  if (node.type() != pugi::node_element) return node.set_value(value.c_str());
  // As the engine's text put: the element's whole content becomes the one text
  // (XmlNodeTest.SetTextReplacesTheWholeContent).
  while (pugi::xml_node child = node.first_child()) {
    xml::pugi_reader::ForgetSubtree(*engine_->tree, child);
    node.remove_child(child);
  }
  engine_->tree->spaceFirst.erase(node.internal_object());
  return value.empty() || node.append_child(pugi::node_pcdata).set_value(value.c_str());
}

std::wstring XmlNode::Name() const {
  if (!engine_) return {};
  const pugi::xpath_node& found = engine_->node;
  std::string name = found.attribute() ? found.attribute().name() : found.node().name();
  // Without the mark that hides a name in a namespace from XPath.
  if (name.rfind("{}", 0) == 0) name.erase(0, 2);
  return pugi::as_wide(name);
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
  using namespace xml::pugi_reader;
  fault_ = XmlLoadFault::FILE_NOT_READ;
  error_ = {};
  if (!platform::FileExists(path)) return false;
  std::vector<char> bytes;
  if (!xml::ReadSettingsFile(path, bytes)) return false;
  InitEngine();
  path_ = path;
  const xml::SettingsText text = xml::CheckSettingsText(bytes);
  if (text.fault != XmlLoadFault::NONE) {
    fault_ = text.fault;
    error_ = text.error;
    return false;
  }
  if (text.encoding == xml::SettingsEncoding::WINDOWS_1252) Windows1252ToUtf8(bytes);
  Tree& tree = *document_->tree;
  pugi::xml_document& document = tree.document;
  // pugixml never expands an entity nor fetches anything outside the file (HostileFileTest).
  const pugi::xml_parse_result parsed = document.load_buffer(
      bytes.data(), bytes.size(), PARSE_OPTIONS, ParsedEncoding(text.encoding));
  Fault fault;
  fault_ = Judge(document, parsed, fault);
  if (fault_ != XmlLoadFault::NONE) {
    if (fault_ == XmlLoadFault::NOT_WELL_FORMED) {
      const std::string parsedText = ParsedText(bytes, parsed.encoding);
      error_ = Locate(parsedText, parsed ? fault : ParseFault(parsedText, parsed));
    }
    // What pugixml parsed before the error is not a document.
    document.reset();
    return false;
  }
  MatchWindowsEngine(tree);
  return true;
}

XmlLoadFault XmlDocument::LoadFault() const { return fault_; }

XmlLoadError XmlDocument::LoadError() const {
  return fault_ == XmlLoadFault::NOT_WELL_FORMED ? error_ : XmlLoadError();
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
