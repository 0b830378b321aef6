/*
 * Both BuildCatalogue forms reduce their input to names for CatalogueOf, which numbers, groups and
 * tries them in one pass. Skin identifiers run without gaps from SKIN_COMMAND_BASE + 1, so
 * PlaceOfSkinEntry can compute a menu position from one alone. DispatchCommand instead looks the
 * identifier up in the command table built in that pass.
 */
#include "app/SkinCatalogue.h"

#include "skin/SkinFolder.h"

#include <algorithm>

std::wstring SkinEntryText(const std::wstring& name) {
  std::wstring text = L"Use Skin [";
  for (const wchar_t c : name) {
    if (c == L'&') text += L'&';
    text += c;
  }
  return text + L"]";
}

namespace {

SkinCatalogue CatalogueOf(const std::vector<std::wstring>& names, const SkinLoader& load) {
  SkinCatalogue catalogue;
  std::int32_t identifier = SKIN_COMMAND_BASE;
  if (names.size() > MAX_LISTED_SKINS) catalogue.unlisted = names.size() - MAX_LISTED_SKINS;
  const std::size_t listed = names.size() - catalogue.unlisted;
  for (const std::wstring& name : names) {
    // Zero-based, as the identifier is raised only further down: 0 for the first skin.
    const auto number = static_cast<std::size_t>(identifier - SKIN_COMMAND_BASE);
    if (number == listed) break;
    if (listed > SKINS_PER_LIST && number % SKINS_PER_LIST == 0) {
      // With 450 skins, number 400 heads "Skins 401 to 450".
      catalogue.entries.push_back({MenuEntryKind::LIST, 0,
                                   L"Skins " + std::to_wstring(number + 1) + L" to " +
                                       std::to_wstring(std::min(number + SKINS_PER_LIST, listed))});
    }
    ++identifier;
    catalogue.entries.push_back({MenuEntryKind::SKIN, identifier, SkinEntryText(name)});
    // Entered before the load is tried, so a skin refused at start can still be chosen later.
    catalogue.commands.emplace(identifier, name);
    // The order matters: load puts a skin in use, so it must not run once one has succeeded.
    if (!catalogue.loaded && load(name)) {
      catalogue.loaded = true;
      catalogue.inUse = identifier;
    }
  }
  catalogue.entries.push_back({MenuEntryKind::BREAK, identifier + 1, L""});
  catalogue.entries.push_back({MenuEntryKind::EXIT, identifier + 2, L"&Exit"});
  return catalogue;
}

}  // namespace

SkinCatalogue BuildCatalogue(const std::vector<platform::FolderEntry>& listing,
                             const SkinLoader& load) {
  std::vector<std::wstring> names;
  for (const platform::FolderEntry& entry : listing) {
    if (IsSkinFolder(entry)) names.push_back(entry.name);
  }
  return CatalogueOf(names, load);
}

SkinCatalogue BuildCatalogue(const std::vector<SkinPlace>& places, const SkinLoader& load) {
  std::vector<std::wstring> names;
  for (const SkinPlace& place : places) names.push_back(place.name);
  return CatalogueOf(names, load);
}

SkinEntryPlace PlaceOfSkinEntry(std::int32_t identifier, std::size_t skins) {
  // Needs a listed skin's identifier; a lower one would wrap to a huge number.
  const auto number = static_cast<std::size_t>(identifier - SKIN_COMMAND_BASE - 1);
  if (skins <= SKINS_PER_LIST) return {false, 0, number, skins};
  const std::size_t list = number / SKINS_PER_LIST;
  // Identifier 5521 of 450 skins: number 400, list 2, position 0, count 50.
  return {true, list, number % SKINS_PER_LIST,
          std::min(SKINS_PER_LIST, skins - list * SKINS_PER_LIST)};
}

CommandOutcome DispatchCommand(const SkinCommandMap& commands, std::uint16_t identifier,
                               const SkinLoader& load) {
  const auto found = commands.find(identifier);
  if (found == commands.end()) return CommandOutcome::EXIT;
  return load(found->second) ? CommandOutcome::SKIN_LOADED : CommandOutcome::SKIN_REFUSED;
}
