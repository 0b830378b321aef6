#pragma once
// The skin catalogue: which folders of the Theme folder are offered as skins, under which menu
// identifiers and texts, and which one is put in use at start. Both shells build their menus and
// their command table from this, and list the skins again from it each time the menu opens.

#include "platform/Files.h"
#include "skin/SkinFolder.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The first skin folder gets SKIN_COMMAND_BASE + 1.
constexpr std::int32_t SKIN_COMMAND_BASE = 5120;
// A menu command's identifier is 16 bits wide. The skins, the break and Exit must all fit below
// it, or a skin's identifier would wrap onto another entry or Exit: the skins beyond are not
// listed.
constexpr std::int32_t LAST_COMMAND = 65535;
constexpr std::size_t MAX_LISTED_SKINS = LAST_COMMAND - SKIN_COMMAND_BASE - 2;

// Menu command identifier to skin folder name (the folder's own name, no path).
using SkinCommandMap = std::map<std::int32_t, std::wstring>;

// Loads the named skin into its clock's CurrentSkin; false leaves the skin in use as it was.
using SkinLoader = std::function<bool(const std::wstring& name)>;

// A menu searches all its entries on every addition (Qt's, the copy it exports over D-Bus, wine's),
// so that a long list would make start-up grow with the square of the skins: beyond this many, the
// skins go in sub-menus of this many each, which also keeps each list short enough to choose from.
constexpr std::size_t SKINS_PER_LIST = 200;

// LIST heads a sub-menu that holds the skin entries after it, up to the next LIST or the break.
enum class MenuEntryKind { LIST, SKIN, BREAK, EXIT };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::SKIN;
  // 0 for a list, which is no command.
  std::int32_t identifier = 0;
  // Ready for a menu: '&' is doubled so that no skin name turns into a mnemonic; a list's is
  // "Skins 1 to 200". Empty for the break entry.
  std::wstring text;
};

bool operator==(const MenuEntry& a, const MenuEntry& b);

struct SkinCatalogue {
  // The skins listed now, in listing order (headed by LIST entries when there are more than
  // SKINS_PER_LIST), then the break entry, then the exit entry.
  std::vector<MenuEntry> entries;
  // Every identifier a skin has been listed under since start, to its name. A skin that is no
  // longer listed keeps its identifier, and no identifier passes to another name: a choice from
  // a menu listed earlier still means the skin it showed, and not Exit.
  SkinCommandMap commands;
  // The same the other way round.
  std::map<std::wstring, std::int32_t> identifiers;
  bool loaded = false;
  // The identifier of the skin in use, which the menu marks where it is listed; 0 when none
  // loaded.
  std::int32_t inUse = 0;
  // The skins not listed: beyond MAX_LISTED_SKINS at start, neither listed nor tried; listed
  // again, the new names for which no identifier was left.
  std::size_t unlisted = 0;
};

// "Use Skin [name]", with '&' doubled for display.
std::wstring SkinEntryText(const std::wstring& name);

// The names of the entries that IsSkinFolder accepts, in the listing's order, the first entry
// included.
std::vector<std::wstring> SkinNames(const std::vector<platform::FolderEntry>& listing);

// The catalogue at start: the skin folders of the listing (SkinNames) are listed, up to
// MAX_LISTED_SKINS, under SKIN_COMMAND_BASE + 1 on, and load is called for each in turn until one
// succeeds; later ones are only listed. A listed skin named `first` is tried before all the others
// and, refused, not again; the menu is the same either way.
SkinCatalogue BuildCatalogue(const std::vector<platform::FolderEntry>& listing,
                             const SkinLoader& load, const std::wstring& first = L"");

// The same for skins gathered from several folders (MergeSkinListings): every place is listed, in
// its order, and load is called with each one's name until one succeeds.
SkinCatalogue BuildCatalogue(const std::vector<SkinPlace>& places, const SkinLoader& load,
                             const std::wstring& first = L"");

// The skins `names`, in their order, listed again in a catalogue built at start, under the same
// rules (the lists, at most MAX_LISTED_SKINS, '&' doubled); nothing is loaded. A name listed
// before keeps its identifier; a new one takes the next never given, above every identifier given
// so far and the break's and Exit's, which keep theirs; a new name for which none is left up to
// LAST_COMMAND is not listed. A catalogue with no Exit entry, never built, stays as it is. True
// when the entries changed: a listing of the same skins gives the same menu.
bool RelistCatalogue(SkinCatalogue& catalogue, const std::vector<std::wstring>& names);

// Where a skin's entry sits in the catalogue's menu: in the menu itself when there are no lists,
// else in list `list` (the menu's own position `list`); at `position` there, among `count` skin
// entries. None for an identifier that is not listed.
struct SkinEntryPlace {
  bool inList = false;
  std::size_t list = 0;
  std::size_t position = 0;
  std::size_t count = 0;
};
std::optional<SkinEntryPlace> PlaceOfSkinEntry(const SkinCatalogue& catalogue,
                                               std::int32_t identifier);

enum class CommandOutcome { SKIN_LOADED, SKIN_REFUSED, EXIT };

// A menu command: an identifier in the table loads that skin (whether it loads or not, the program
// goes on, and the menu's mark moves only when it loads); any other identifier ends the program.
CommandOutcome DispatchCommand(const SkinCommandMap& commands, std::uint16_t identifier,
                               const SkinLoader& load);
