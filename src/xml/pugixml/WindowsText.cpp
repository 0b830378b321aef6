// How the parsed tree reads as the Windows engine reads the same file: which names XPath can
// match, which white space is there, and what a node's text is.

#include "xml/pugixml/PugiReader.h"

#include <cstring>
#include <string>
#include <vector>

namespace xml::pugi_reader {

namespace {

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

// Drops the white-space-only text of an element that doesn't preserve it, noting where it was
// (SpacesTest's NodesAndAttributes rows: dropped white space is no node).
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

bool PreservesSpace(pugi::xml_node node) {
  for (; node; node = node.parent()) {
    if (pugi::xml_attribute space = node.attribute("xml:space")) {
      return std::strcmp(space.value(), "preserve") == 0;
    }
  }
  return false;
}

// The text of an element as the Windows engine gives it: descendant text and CDATA in document
// order (SpacesTest's CommentsAndInstructions rows: nothing else counts), one space where dropped
// white space stood between two pieces (SpaceBetweenPieces rows) but not between two CDATA
// sections (Cdata rows), and, unless white space is preserved (PreservedSpace rows), the ends
// trimmed where they are text rather than CDATA (TrimmedEnds rows).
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

}  // namespace

// As the Windows engine reads the same file:
// - its XPath matches an unprefixed name only in no namespace, never sees namespace declarations
//   as attributes, and rejects prefixes (no selection namespaces are declared): pugixml knows no
//   namespaces, so every element in a namespace, every prefixed attribute and every declaration
//   gets a name that no name test matches (XmlDocumentTest.DefaultNamespaceMakesPathsMiss and
//   PrefixedNamesNeverMatch, LookupTest's "p:skin" row);
// - white-space-only text goes unless xml:space="preserve" is in force (SpacesTest's
//   PreservedSpace rows).
// Iterative: a document may nest deeper than the stack allows
// (HostileXmlTest.DeepNestingIsHandledWithoutRecursion).
void MatchWindowsEngine(Tree& tree) {
  std::vector<Scope> scopes;
  pugi::xml_node element = tree.document.document_element();
  while (element) {
    Scope scope = scopes.empty() ? Scope{false, false} : scopes.back();
    for (pugi::xml_attribute attribute : element.attributes()) {
      if (std::strcmp(attribute.name(), "xmlns") == 0)
        scope.defaultNamespace = *attribute.value() != 0;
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

// A text node read on its own is trimmed too (SpacesTest's NodesAndAttributes rows); an attribute
// is read as written.
std::string NodeText(const Tree& tree, const pugi::xpath_node& found) {
  if (found.attribute()) return found.attribute().value();
  const pugi::xml_node node = found.node();
  switch (node.type()) {
    case pugi::node_element:
    case pugi::node_document: return ElementText(tree, node);
    case pugi::node_pcdata: return Trimmed(node.value());
    default: return node.value();
  }
}

// A text put replaces an element's whole content (XmlNodeTest.SetTextReplacesTheWholeContent).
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

}  // namespace xml::pugi_reader
