#include "app/SkinCatalogue.h"

#include "skin/SkinFolder.h"

#include <algorithm>
#include <iterator>
#include <utility>

std::wstring SkinEntryText(const std::wstring& name) {
  std::wstring text = L"Use Skin [";
  for (const wchar_t c : name) {
    if (c == L'&') text += L'&';
    text += c;
  }
  return text + L"]";
}

bool operator==(const MenuEntry& a, const MenuEntry& b) {
  return a.kind == b.kind && a.identifier == b.identifier && a.text == b.text;
}

namespace {

struct ListedSkin {
  std::int32_t identifier;
  const std::wstring* name;
};

// The menu of the skins in this order, in lists of SKINS_PER_LIST when there are more.
std::vector<MenuEntry> EntriesOf(const std::vector<ListedSkin>& skins, std::int32_t breakEntry,
                                 std::int32_t exitEntry) {
  std::vector<MenuEntry> entries;
  const std::size_t listed = skins.size();
  for (std::size_t number = 0; number < listed; ++number) {
    if (listed > SKINS_PER_LIST && number % SKINS_PER_LIST == 0) {
      entries.push_back({MenuEntryKind::LIST, 0,
                         L"Skins " + std::to_wstring(number + 1) + L" to " +
                             std::to_wstring(std::min(number + SKINS_PER_LIST, listed))});
    }
    entries.push_back(
        {MenuEntryKind::SKIN, skins[number].identifier, SkinEntryText(*skins[number].name)});
  }
  entries.push_back({MenuEntryKind::BREAK, breakEntry, L""});
  entries.push_back({MenuEntryKind::EXIT, exitEntry, L"&Exit"});
  return entries;
}

SkinCatalogue CatalogueOf(const std::vector<std::wstring>& names, const SkinLoader& load,
                          const std::wstring& first) {
  SkinCatalogue catalogue;
  const std::size_t listed = std::min(names.size(), MAX_LISTED_SKINS);
  catalogue.unlisted = names.size() - listed;
  std::vector<ListedSkin> skins;
  skins.reserve(listed);
  for (std::size_t number = 0; number < listed; ++number) {
    const auto identifier = SKIN_COMMAND_BASE + 1 + static_cast<std::int32_t>(number);
    skins.push_back({identifier, &names[number]});
    catalogue.commands.emplace(identifier, names[number]);
    catalogue.identifiers.emplace(names[number], identifier);
  }
  const auto tried = catalogue.identifiers.find(first);
  if (!first.empty() && tried != catalogue.identifiers.end() && load(first)) {
    catalogue.loaded = true;
    catalogue.inUse = tried->second;
  }
  for (std::size_t number = 0; number < listed && !catalogue.loaded; ++number) {
    if (tried != catalogue.identifiers.end() && names[number] == first) continue;
    if (load(names[number])) {
      catalogue.loaded = true;
      catalogue.inUse = skins[number].identifier;
    }
  }
  const auto breakEntry = SKIN_COMMAND_BASE + 1 + static_cast<std::int32_t>(listed);
  catalogue.entries = EntriesOf(skins, breakEntry, breakEntry + 1);
  return catalogue;
}

}  // namespace

std::vector<std::wstring> SkinNames(const std::vector<platform::FolderEntry>& listing) {
  std::vector<std::wstring> names;
  for (const platform::FolderEntry& entry : listing) {
    if (IsSkinFolder(entry)) names.push_back(entry.name);
  }
  return names;
}

SkinCatalogue BuildCatalogue(const std::vector<platform::FolderEntry>& listing,
                             const SkinLoader& load, const std::wstring& first) {
  return CatalogueOf(SkinNames(listing), load, first);
}

SkinCatalogue BuildCatalogue(const std::vector<SkinPlace>& places, const SkinLoader& load,
                             const std::wstring& first) {
  std::vector<std::wstring> names;
  names.reserve(places.size());
  for (const SkinPlace& place : places) names.push_back(place.name);
  return CatalogueOf(names, load, first);
}

bool RelistCatalogue(SkinCatalogue& catalogue, const std::vector<std::wstring>& names) {
  const auto exitEntry =
      std::find_if(catalogue.entries.begin(), catalogue.entries.end(),
                   [](const MenuEntry& e) { return e.kind == MenuEntryKind::EXIT; });
  if (exitEntry == catalogue.entries.end()) return false;
  const std::int32_t exitIdentifier = exitEntry->identifier;
  const std::int32_t breakIdentifier = std::prev(exitEntry)->identifier;
  std::int32_t next = exitIdentifier;
  if (!catalogue.commands.empty()) next = std::max(next, catalogue.commands.rbegin()->first);
  std::vector<ListedSkin> skins;
  std::size_t unlisted = 0;
  for (const std::wstring& name : names) {
    auto known = catalogue.identifiers.find(name);
    if (known == catalogue.identifiers.end()) {
      if (next >= LAST_COMMAND) {
        ++unlisted;
        continue;
      }
      known = catalogue.identifiers.emplace(name, ++next).first;
      catalogue.commands.emplace(next, name);
    }
    skins.push_back({known->second, &known->first});
  }
  catalogue.unlisted = unlisted;
  std::vector<MenuEntry> entries = EntriesOf(skins, breakIdentifier, exitIdentifier);
  if (entries == catalogue.entries) return false;
  catalogue.entries = std::move(entries);
  return true;
}

std::optional<SkinEntryPlace> PlaceOfSkinEntry(const SkinCatalogue& catalogue,
                                               std::int32_t identifier) {
  std::optional<SkinEntryPlace> place;
  bool inList = false;
  std::size_t list = 0;
  std::size_t position = 0;
  for (const MenuEntry& entry : catalogue.entries) {
    if (entry.kind == MenuEntryKind::LIST) {
      if (place) break;
      if (inList) ++list;
      inList = true;
      position = 0;
      continue;
    }
    if (entry.kind != MenuEntryKind::SKIN) break;
    if (entry.identifier == identifier) place = SkinEntryPlace{inList, list, position, 0};
    ++position;
  }
  if (place) place->count = position;
  return place;
}

CommandOutcome DispatchCommand(const SkinCommandMap& commands, std::uint16_t identifier,
                               const SkinLoader& load) {
  const auto found = commands.find(identifier);
  if (found == commands.end()) return CommandOutcome::EXIT;
  return load(found->second) ? CommandOutcome::SKIN_LOADED : CommandOutcome::SKIN_REFUSED;
}
