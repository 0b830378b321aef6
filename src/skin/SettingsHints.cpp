#include "skin/SettingsHints.h"

#include "skin/Likeness.h"
#include "skin/SkinCheck.h"

#include <algorithm>

namespace {

const std::vector<std::wstring> VALUE_ELEMENTS = {L"filename", L"centerX", L"centerY"};

// Enough to find a slip in any settings file written by hand, few enough to stay quick on one
// that is not.
constexpr int MOST_LOOKED_AT = 64;
constexpr std::size_t MOST_LISTED = 8;

std::wstring Tag(const std::wstring& name) { return L"<" + name + L">"; }

std::vector<std::wstring> PartElements() {
  std::vector<std::wstring> names;
  for (const SkinPart& part : SKIN_PARTS) names.push_back(part.element);
  return names;
}

// The i-th (from 1) element child, or attribute with `step` "@*", of the element `path` finds.
XmlNode NthUnder(XmlDocument& document, const std::wstring& path, const wchar_t* step, int i) {
  return document.SelectNode(path + L"/" + step + L"[" + std::to_wstring(i) + L"]");
}

// The names of the element children of the element that `path` finds, in the file's order.
std::vector<std::wstring> ChildNames(XmlDocument& document, const std::wstring& path) {
  std::vector<std::wstring> names;
  for (int i = 1; i <= MOST_LOOKED_AT; ++i) {
    const XmlNode child = NthUnder(document, path, L"*", i);
    if (child.IsEmpty()) break;
    names.push_back(child.Name());
  }
  return names;
}

// The index of the name likest to `wanted` among those that are not right in their own place.
int LikelyMistake(const std::wstring& wanted, const std::vector<std::wstring>& names,
                  const std::vector<std::wstring>& right) {
  std::vector<std::wstring> candidates;
  for (const std::wstring& name : names) {
    const bool isRight = std::find(right.begin(), right.end(), name) != right.end();
    candidates.push_back(isRight ? std::wstring() : name);
  }
  return Likest(wanted, candidates);
}

// "<parent> has no <wanted>; it has <likely> (misspelt?), <other>, ...".
std::wstring MissingChild(XmlDocument& document, const std::wstring& path,
                          const std::wstring& parent, const std::wstring& wanted,
                          const std::vector<std::wstring>& right) {
  std::vector<std::wstring> names = ChildNames(document, path);
  if (std::find(names.begin(), names.end(), wanted) != names.end()) {
    return Tag(parent) + L" has " + Tag(wanted) +
           L", but in a namespace (xmlns), where the "
           L"clock does not look";
  }
  std::wstring text = Tag(parent) + L" has no " + Tag(wanted) + L"; it has ";
  if (names.empty()) return text + L"no elements";
  std::vector<std::wstring> listed;
  const int likely = LikelyMistake(wanted, names, right);
  if (likely >= 0) {
    listed.push_back(Tag(names[likely]) + LikenessNote(LikenessOf(wanted, names[likely])));
    names.erase(names.begin() + likely);
  }
  for (const std::wstring& name : names) {
    if (listed.size() == MOST_LISTED) {
      listed.push_back(L"...");
      break;
    }
    listed.push_back(Tag(name));
  }
  for (std::size_t i = 0; i < listed.size(); ++i) text += (i == 0 ? L"" : L", ") + listed[i];
  return text;
}

std::wstring RootHint(const std::wstring& name) {
  if (name == L"skin") {
    return L"<skin> is in a namespace (xmlns): the clock reads a <skin> in none";
  }
  return L"the document element is " + Tag(name) + LikenessNote(LikenessOf(L"skin", name)) +
         L": it must be <skin>" +
         (name.find(L':') != std::wstring::npos ? L", in no namespace" : L"");
}

}  // namespace

std::wstring MissingFileNameHint(XmlDocument& document, std::size_t part) {
  const XmlNode root = document.SelectNode(L"/*");
  if (root.IsEmpty()) return L"the settings hold no element";
  if (document.SelectNode(L"/skin").IsEmpty()) return RootHint(root.Name());
  const std::wstring element = SKIN_PARTS[part].element;
  const std::wstring path = L"/skin/" + element;
  if (document.SelectNode(path).IsEmpty()) {
    return MissingChild(document, L"/skin", L"skin", element, PartElements());
  }
  std::wstring hint = MissingChild(document, path, element, L"filename", VALUE_ELEMENTS);
  const std::wstring attributes = ValueAttributesHint(document, part);
  if (!attributes.empty()) hint += L"; " + attributes;
  return hint;
}

std::wstring MissingValueHint(XmlDocument& document, std::size_t part, const std::wstring& value) {
  const std::wstring element = SKIN_PARTS[part].element;
  const std::vector<std::wstring> names = ChildNames(document, L"/skin/" + element);
  const int likely = LikelyMistake(value, names, VALUE_ELEMENTS);
  if (likely < 0) return L"";
  return L"; " + Tag(element) + L" has " + Tag(names[likely]) +
         LikenessNote(LikenessOf(value, names[likely]));
}

std::wstring ValueAttributesHint(XmlDocument& document, std::size_t part,
                                 std::vector<std::wstring>* covered) {
  const std::wstring path = std::wstring(L"/skin/") + SKIN_PARTS[part].element;
  std::vector<std::wstring> names;
  std::wstring example;
  for (int i = 1; i <= MOST_LOOKED_AT; ++i) {
    const XmlNode attribute = NthUnder(document, path, L"@*", i);
    if (attribute.IsEmpty()) break;
    const std::wstring name = attribute.Name();
    // A namespace declaration carries no value; a prefix does not hide what a name stands for.
    if (name == L"xmlns" || name.rfind(L"xmlns:", 0) == 0) continue;
    const std::wstring local = name.substr(name.find(L':') + 1);
    const auto exact = std::find(VALUE_ELEMENTS.begin(), VALUE_ELEMENTS.end(), local);
    const int like = Likest(local, VALUE_ELEMENTS);
    if (exact == VALUE_ELEMENTS.end() && like < 0) continue;
    const std::wstring& value = exact != VALUE_ELEMENTS.end() ? *exact : VALUE_ELEMENTS[like];
    if (names.empty()) example = Tag(value) + attribute.GetText() + L"</" + value + L">";
    names.push_back(name);
    if (covered != nullptr) covered->push_back(value);
  }
  if (names.empty()) return L"";
  std::wstring text = Tag(SKIN_PARTS[part].element) +
                      (names.size() == 1 ? L" has the attribute " : L" has attributes ");
  for (std::size_t i = 0; i < names.size(); ++i) text += (i == 0 ? L"" : L", ") + names[i];
  return text + L": values go in elements: " + example;
}
