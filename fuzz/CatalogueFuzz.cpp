// The folders of skins as the clock lists them: the bytes are entries, each a flags byte and a
// name of up to 255 bytes (any bytes but '/' and NUL, so names that are no UTF-8 too). The first
// 48 become files and folders in two folders of skins (Theme and the user's), read back by
// ListFolder and merged; all of them, as a listing given straight, go through the merge and the
// catalogue, which may then hold thousands. The menu each catalogue makes must be the one its
// rules say.

#include "FuzzFiles.h"
#include "app/SkinCatalogue.h"
#include "skin/SkinFolder.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Entry {
  std::uint8_t flags;  // 1: a folder, 2: in the user's folder, 4: a skin that loads
  std::string name;
};

std::vector<Entry> Entries(const std::uint8_t* data, std::size_t size) {
  std::vector<Entry> entries;
  for (std::size_t at = 0; at + 2 <= size;) {
    const std::uint8_t flags = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
    std::string name(reinterpret_cast<const char*>(data + at + 2), length);
    at += 2 + length;
    for (char& c : name)
      if (c == '/' || c == '\0') c = '_';
    entries.push_back({flags, name});
  }
  return entries;
}

// Every rule of the menu: the skins in listing order from SKIN_COMMAND_BASE + 1, in lists of
// SKINS_PER_LIST beyond that many, then the break and Exit; the first skin that loads in use.
void CheckCatalogue(const SkinCatalogue& catalogue, const std::vector<std::wstring>& names,
                    const std::set<std::wstring>& loading) {
  const std::size_t listed = std::min(names.size(), MAX_LISTED_SKINS);
  if (catalogue.unlisted != names.size() - listed || catalogue.commands.size() != listed) {
    std::abort();
  }
  std::size_t skins = 0;
  std::size_t lists = 0;
  std::int32_t inUse = 0;
  for (const MenuEntry& entry : catalogue.entries) {
    if (entry.kind == MenuEntryKind::LIST) {
      if (listed <= SKINS_PER_LIST || skins != lists * SKINS_PER_LIST) std::abort();
      ++lists;
    } else if (entry.kind == MenuEntryKind::SKIN) {
      const std::int32_t identifier = SKIN_COMMAND_BASE + 1 + static_cast<std::int32_t>(skins);
      const auto command = catalogue.commands.find(identifier);
      if (entry.identifier != identifier || command == catalogue.commands.end() ||
          command->second != names[skins] || entry.text != SkinEntryText(names[skins])) {
        std::abort();
      }
      const SkinEntryPlace place = PlaceOfSkinEntry(identifier, listed);
      if (place.inList != (listed > SKINS_PER_LIST) || (place.inList && place.list != lists - 1) ||
          place.position != (place.inList ? skins % SKINS_PER_LIST : skins)) {
        std::abort();
      }
      if (inUse == 0 && loading.count(names[skins]) != 0) inUse = identifier;
      ++skins;
    }
  }
  const std::size_t count = catalogue.entries.size();
  if (skins != listed || count < 2 || catalogue.entries[count - 2].kind != MenuEntryKind::BREAK ||
      catalogue.entries[count - 1].kind != MenuEntryKind::EXIT || catalogue.inUse != inUse ||
      catalogue.loaded != (inUse != 0)) {
    std::abort();
  }
}

std::wstring Decoded(const std::string& name) {
  return std::wstring(name.begin(), name.end());  // any wide text serves a listing given straight
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string scratch =
      ScratchFolder(fs::temp_directory_path().string()) + "catalogue/";
  const std::vector<Entry> entries = Entries(data, size);

  // Straight: two listings, merged, then a catalogue whose loader follows the flags.
  SkinsFolderListing theme{L"/theme/", {}};
  SkinsFolderListing own{L"/own/", {}};
  for (const Entry& entry : entries) {
    (entry.flags & 2 ? own : theme)
        .entries.push_back({Decoded(entry.name), (entry.flags & 1) != 0});
  }
  const std::vector<SkinPlace> places = MergeSkinListings({theme, own});
  std::set<std::wstring> loading;
  std::vector<std::wstring> names;
  std::set<std::wstring> seen;
  for (const SkinPlace& place : places) {
    // Each name once, from the folder listed last that has it, always a skin folder.
    if (!seen.insert(place.name).second || place.name.empty() || place.name[0] == L'.') {
      std::abort();
    }
    names.push_back(place.name);
  }
  for (const Entry& entry : entries)
    if (entry.flags & 4) loading.insert(Decoded(entry.name));
  const auto load = [&](const std::wstring& name) { return loading.count(name) != 0; };
  const SkinCatalogue catalogue = BuildCatalogue(places, load);
  CheckCatalogue(catalogue, names, loading);
  // A command is the skin it names, and anything else ends the clock.
  for (const auto& [identifier, name] : catalogue.commands) {
    const CommandOutcome outcome = DispatchCommand(catalogue.commands, identifier, load);
    if (outcome != (load(name) ? CommandOutcome::SKIN_LOADED : CommandOutcome::SKIN_REFUSED)) {
      std::abort();
    }
  }
  if (DispatchCommand(catalogue.commands, SKIN_COMMAND_BASE, load) != CommandOutcome::EXIT) {
    std::abort();
  }

  // On disk: the same rules through ListFolder, for the first few.
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
  fs::create_directories(scratch + "Theme");
  fs::create_directories(scratch + "own");
  std::size_t made = 0;
  for (const Entry& entry : entries) {
    if (made++ == 48) break;
    if (entry.name.empty() || entry.name == "." || entry.name == "..") continue;
    const fs::path path = fs::path(scratch + (entry.flags & 2 ? "own/" : "Theme/")) / entry.name;
    if (entry.flags & 1) {
      fs::create_directory(path, ignored);
    } else if (!WriteBytes(path.string(), data, 0)) {
      continue;  // a name the file system does not take (too long, say)
    }
  }
  const std::vector<SkinPlace> onDisk =
      ListSkinPlaces({Wide(scratch + "Theme/"), Wide(scratch + "own/")});
  std::vector<std::wstring> diskNames;
  for (const SkinPlace& place : onDisk) {
    if (place.folderPath.empty() || place.folderPath.back() != L'/') std::abort();
    diskNames.push_back(place.name);
  }
  CheckCatalogue(BuildCatalogue(onDisk, load), diskNames, loading);
  return 0;
}
