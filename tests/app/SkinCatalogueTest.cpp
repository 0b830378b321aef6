#include "app/SkinCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

bool operator==(const SkinPlace& a, const SkinPlace& b) {
  return a.name == b.name && a.folderPath == b.folderPath;
}

namespace {

using platform::FolderEntry;

// A loader that records every call and succeeds only for the names given.
struct FakeLoader {
  std::vector<std::wstring> good;
  std::vector<std::wstring> calls;
  // The returned callable holds a pointer to this object, so the fake must outlive it and stay
  // where it is. A name is recorded before it is looked up, so refused loads count as calls too.
  SkinLoader Bind() {
    return [this](const std::wstring& name) {
      calls.push_back(name);
      for (const auto& g : good) {
        if (g == name) return true;
      }
      return false;
    };
  }
};

// Takes the break and Exit along with the skins, so a comparison also shows that their numbers
// follow on from the last skin.
std::vector<std::int32_t> Identifiers(const SkinCatalogue& catalogue) {
  std::vector<std::int32_t> ids;
  for (const auto& entry : catalogue.entries) ids.push_back(entry.identifier);
  return ids;
}

TEST(SkinCatalogue, ListsSkinFoldersInListingOrderFromTheFirstEntry) {
  // Not sorted, and the first entry is a skin: it must not be passed over.
  const std::vector<FolderEntry> listing = {
      {L"Zeta", true},    {L".", true},     {L"..", true},     {L"readme.txt", false},
      {L".hidden", true}, {L"Alpha", true}, {L"notes", false}, {L"Mid", true}};
  // Only the third skin loads, so the two before it have to be tried and refused first.
  FakeLoader loader{{L"Mid"}, {}};
  const SkinCatalogue catalogue = BuildCatalogue(listing, loader.Bind());

  // Eight entries give three skins: names starting with a dot and plain files use up no
  // identifier, and the break and Exit carry on with 5124 and 5125.
  EXPECT_EQ(Identifiers(catalogue), (std::vector<std::int32_t>{5121, 5122, 5123, 5124, 5125}));
  // The checks below index the entries, so a wrong count has to end the test here.
  ASSERT_EQ(catalogue.entries.size(), 5u);
  EXPECT_EQ(catalogue.entries[0].text, L"Use Skin [Zeta]");
  EXPECT_EQ(catalogue.entries[1].text, L"Use Skin [Alpha]");
  EXPECT_EQ(catalogue.entries[2].text, L"Use Skin [Mid]");
  EXPECT_EQ(catalogue.entries[3].kind, MenuEntryKind::BREAK);
  EXPECT_TRUE(catalogue.entries[3].text.empty());
  EXPECT_EQ(catalogue.entries[4].kind, MenuEntryKind::EXIT);
  EXPECT_EQ(catalogue.entries[4].text, L"&Exit");
  EXPECT_EQ(catalogue.commands,
            (SkinCommandMap{{5121, L"Zeta"}, {5122, L"Alpha"}, {5123, L"Mid"}}));
  // Failed folders stay listed; loading stops at the first that loads.
  EXPECT_EQ(loader.calls, (std::vector<std::wstring>{L"Zeta", L"Alpha", L"Mid"}));
  EXPECT_TRUE(catalogue.loaded);
}

// However many skins there are, no identifier passes 16 bits: the last skin, the break and Exit
// take the top three, and the skins beyond are neither listed nor tried.
TEST(SkinCatalogue, StopsListingBeforeAnIdentifierWouldWrap) {
  std::vector<FolderEntry> listing;
  for (int i = 0; i < 61000; ++i) listing.push_back({L"s" + std::to_wstring(i), true});
  std::vector<std::wstring> tried;
  // Refusing every name makes the catalogue try each skin it lists, so the number tried shows
  // where the listing stopped.
  const SkinCatalogue catalogue = BuildCatalogue(listing, [&](const std::wstring& name) {
    tried.push_back(name);
    return false;
  });
  // 303 lists of 200, the last of 13.
  ASSERT_EQ(catalogue.entries.size(), 303 + MAX_LISTED_SKINS + 2);
  // Identifiers up to 65535 leave 65535 - 5120 = 60415 numbers from 5121 on; the break and Exit
  // need two of them, which leaves 60413 for skins.
  EXPECT_EQ(MAX_LISTED_SKINS, 60413u);
  EXPECT_EQ(catalogue.unlisted, 61000u - 60413u);
  // Each list's heading is an entry of its own ahead of its skins, so the index of the last skin
  // counts the 303 headings as well.
  const std::size_t lastSkin = 303 + MAX_LISTED_SKINS - 1;
  EXPECT_EQ(catalogue.entries[lastSkin].identifier, 65533);
  // The names count from 0 and the headings from 1, so the 60413th skin is s60412.
  EXPECT_EQ(catalogue.entries[lastSkin].text, L"Use Skin [s60412]");
  // The last list holds 60413 - 302 * 200 = 13 skins, which puts its heading 13 entries before the
  // last skin.
  EXPECT_EQ(catalogue.entries[lastSkin - 13].kind, MenuEntryKind::LIST);
  EXPECT_EQ(catalogue.entries[lastSkin - 13].text, L"Skins 60401 to 60413");
  EXPECT_EQ(catalogue.entries[lastSkin + 1].kind, MenuEntryKind::BREAK);
  EXPECT_EQ(catalogue.entries.back().kind, MenuEntryKind::EXIT);
  EXPECT_EQ(catalogue.entries.back().identifier, 65535);
  EXPECT_EQ(catalogue.commands.rbegin()->first, 65533);
  EXPECT_EQ(tried.size(), MAX_LISTED_SKINS);
  // Exit's identifier is not in the table, so the outcome is EXIT even though this loader would
  // accept any name.
  EXPECT_EQ(DispatchCommand(catalogue.commands, 65535, [](const std::wstring&) { return true; }),
            CommandOutcome::EXIT);

  // Exactly at the limit nothing is left out.
  listing.resize(MAX_LISTED_SKINS);
  EXPECT_EQ(BuildCatalogue(listing, [](const std::wstring&) { return false; }).unlisted, 0u);
}

// Up to SKINS_PER_LIST skins make one plain list; one more and they all go in lists of that many.
TEST(SkinCatalogue, ALongListGoesInListsOfTwoHundred) {
  // Builds a catalogue of that many skins, checks the numbering on the way and returns the texts
  // of the list headings. An empty result means one plain list.
  const auto kinds = [](std::size_t skins) {
    std::vector<FolderEntry> listing;
    for (std::size_t i = 0; i < skins; ++i) listing.push_back({L"s" + std::to_wstring(i), true});
    const SkinCatalogue catalogue =
        BuildCatalogue(listing, [](const std::wstring&) { return false; });
    std::vector<std::wstring> lists;
    // Starts one below the first skin's identifier, because the check increments before it
    // compares.
    std::int32_t expected = SKIN_COMMAND_BASE;
    for (const MenuEntry& entry : catalogue.entries) {
      if (entry.kind == MenuEntryKind::LIST) lists.push_back(entry.text);
      // Identifiers run on unbroken across the lists.
      if (entry.kind == MenuEntryKind::SKIN) {
        EXPECT_EQ(entry.identifier, ++expected);
      }
    }
    return lists;
  };
  // With 200 skins there is no heading. The 201st does not merely open a second list: the first
  // 200 move into one too.
  EXPECT_EQ(kinds(200), std::vector<std::wstring>{});
  EXPECT_EQ(kinds(201), (std::vector<std::wstring>{L"Skins 1 to 200", L"Skins 201 to 201"}));
  EXPECT_EQ(kinds(450), (std::vector<std::wstring>{L"Skins 1 to 200", L"Skins 201 to 400",
                                                   L"Skins 401 to 450"}));
}

// The place is worked out from the identifier and the number of skins alone, without a catalogue.
// Above 200 skins the offset from 5121 is split by 200: 5570 among 450 skins has offset 449, so it
// is in list 2 at position 49, and that list has 450 - 400 = 50 entries. Up to 200 skins the
// offset itself is the position and the count is the number of skins.
TEST(SkinCatalogue, EachSkinEntryHasItsPlaceInTheMenu) {
  const struct {
    std::int32_t identifier;
    std::size_t skins;
    bool inList;
    // Lists and positions count from 0, and the list is also 0 when the skins are not in lists, so
    // inList has to be read first.
    std::size_t list, position, count;
  } cases[] = {{5121, 3, false, 0, 0, 3},        {5123, 3, false, 0, 2, 3},
               {5320, 200, false, 0, 199, 200},  {5121, 450, true, 0, 0, 200},
               {5321, 450, true, 1, 0, 200},     {5570, 450, true, 2, 49, 50},
               {65533, 60413, true, 302, 12, 13}};
  for (const auto& c : cases) {
    const SkinEntryPlace place = PlaceOfSkinEntry(c.identifier, c.skins);
    EXPECT_EQ(place.inList, c.inList) << c.identifier;
    EXPECT_EQ(place.list, c.list) << c.identifier;
    EXPECT_EQ(place.position, c.position) << c.identifier;
    EXPECT_EQ(place.count, c.count) << c.identifier;
  }
}

TEST(SkinCatalogue, LoadsInListingOrderUntilOneLoads) {
  const struct {
    const char* what;
    std::vector<FolderEntry> listing;
    std::vector<std::wstring> good;
    // The names the loader must have been asked for, in order; those after the first success are
    // absent.
    std::vector<std::wstring> calls;
    std::vector<std::int32_t> identifiers;  // the skins', then the break's and the exit's
    bool loaded;
    // The identifier of the skin that loaded, or 0 when none did.
    std::int32_t inUse;
  } cases[] = {
      {"all load: the first is put in use, the rest only listed",
       {{L"A", true}, {L"B", true}, {L"C", true}},
       {L"A", L"B", L"C"},
       {L"A"},
       {5121, 5122, 5123, 5124, 5125},
       true,
       5121},
      {"the first that loads is the one in use",
       {{L"A", true}, {L"B", true}, {L"C", true}},
       {L"B", L"C"},
       {L"A", L"B"},
       {5121, 5122, 5123, 5124, 5125},
       true,
       5122},
      {"none loads: each is tried",
       {{L"A", true}, {L"B", true}},
       {},
       {L"A", L"B"},
       {5121, 5122, 5123, 5124},
       false,
       0},
      {"an empty listing", {}, {}, {}, {5121, 5122}, false, 0},
      {"no entry is a skin folder",
       {{L".", true}, {L"..", true}, {L"setting.xml", false}},
       {},
       {},
       {5121, 5122},
       false,
       0},
  };
  for (const auto& c : cases) {
    // Each row gets a new loader, so calls from an earlier row cannot mix in.
    FakeLoader loader{c.good, {}};
    const SkinCatalogue catalogue = BuildCatalogue(c.listing, loader.Bind());
    EXPECT_EQ(loader.calls, c.calls) << c.what;
    EXPECT_EQ(Identifiers(catalogue), c.identifiers) << c.what;
    // The break and Exit have identifiers but no key in the table, hence the two taken off.
    EXPECT_EQ(catalogue.commands.size(), c.identifiers.size() - 2) << c.what;
    EXPECT_EQ(catalogue.loaded, c.loaded) << c.what;
    EXPECT_EQ(catalogue.inUse, c.inUse) << c.what;
  }
}

// In menu text a single ampersand marks the next letter as the shortcut, as in "&Exit", so a
// literal one is written twice. The table has to keep the name as listed, because that is what the
// loader is given to find the skin.
TEST(SkinCatalogue, EntryTextDoublesAmpersandsButTheTableKeepsTheName) {
  const struct {
    const wchar_t* name;
    const wchar_t* text;
  } cases[] = {{L"Rock & Roll", L"Use Skin [Rock && Roll]"},
               {L"&&", L"Use Skin [&&&&]"},
               {L"Plain", L"Use Skin [Plain]"},
               {L"Ünïcode 時計", L"Use Skin [Ünïcode 時計]"}};
  for (const auto& c : cases) {
    EXPECT_EQ(SkinEntryText(c.name), c.text);
    FakeLoader loader{{c.name}, {}};
    const SkinCatalogue catalogue = BuildCatalogue({{c.name, true}}, loader.Bind());
    EXPECT_EQ(catalogue.commands.at(5121), c.name);
    EXPECT_EQ(loader.calls, (std::vector<std::wstring>{c.name}));
  }
}

TEST(SkinsOfSeveralFolders, LaterFolderAddsAfterAndWinsOnTheSameName) {
  const std::wstring sep(1, platform::PATH_SEPARATOR);
  const std::wstring installed = L"lib" + sep + L"Theme" + sep;
  const std::wstring own = L"home" + sep + L"Theme" + sep;
  // A place is a skin's name with the path of its folder, ending in a separator. The path is what
  // tells from which of the two folders a skin was taken.
  const auto at = [&](const std::wstring& folder, const wchar_t* name) {
    return SkinPlace{name, folder + name + sep};
  };
  const struct {
    const char* what;
    std::vector<FolderEntry> installed, own;
    std::vector<SkinPlace> places;
  } cases[] = {
      {"each folder's skins in its listing order, the user's after; the same name listed once, "
       "in its first place, from the user's folder",
       {{L"Beta", true}, {L"Alpha", true}, {L".hidden", true}, {L"notes.txt", false}},
       {{L"Gamma", true}, {L"Alpha", true}, {L".x", true}, {L"..", true}},
       {at(installed, L"Beta"), at(own, L"Alpha"), at(own, L"Gamma")}},
      {"no folder of the user's", {{L"Beta", true}}, {}, {at(installed, L"Beta")}},
      {"only the user's", {}, {{L"Mine", true}}, {at(own, L"Mine")}},
      {"a plain file of the same name hides nothing",
       {{L"Beta", true}},
       {{L"Beta", false}},
       {at(installed, L"Beta")}},
      {"names that differ in case are two skins",
       {{L"Classic", true}},
       {{L"classic", true}},
       {at(installed, L"Classic"), at(own, L"classic")}},
  };
  for (const auto& c : cases) {
    // The order of the two folders decides which wins: the user's is passed second, so its Alpha
    // replaces the installed one but keeps the earlier position. Entries that are no skin folders
    // must drop out before names are compared, or the plain file Beta would replace a real skin.
    EXPECT_EQ(MergeSkinListings({{installed, c.installed}, {own, c.own}}), c.places) << c.what;
  }
}

TEST(SkinsOfSeveralFolders, CatalogueListsEveryPlaceAndLoadsUntilOneLoads) {
  const std::vector<SkinPlace> places = {
      {L"Broken", L"a/Broken/"}, {L"Mine", L"b/Mine/"}, {L"Later", L"a/Later/"}};
  // The fake matches on names, so this also shows that the loader is handed a place's name and not
  // its path.
  FakeLoader loader{{L"Mine", L"Later"}, {}};
  const SkinCatalogue catalogue = BuildCatalogue(places, loader.Bind());
  EXPECT_EQ(Identifiers(catalogue), (std::vector<std::int32_t>{5121, 5122, 5123, 5124, 5125}));
  EXPECT_EQ(catalogue.entries[1].text, L"Use Skin [Mine]");
  EXPECT_EQ(catalogue.commands,
            (SkinCommandMap{{5121, L"Broken"}, {5122, L"Mine"}, {5123, L"Later"}}));
  EXPECT_EQ(loader.calls, (std::vector<std::wstring>{L"Broken", L"Mine"}));
  EXPECT_TRUE(catalogue.loaded);
}

// EXIT is the answer for whatever is not in the table, so the break and Exit entries need no keys.
// For a key that is found, the loader's result decides between SKIN_LOADED and SKIN_REFUSED.
TEST(CommandDispatch, FoundKeyLoadsItsSkinAnyOtherIdentifierEnds) {
  const SkinCommandMap commands = {{5121, L"A"}, {5122, L"B"}};
  const struct {
    std::uint16_t identifier;
    CommandOutcome outcome;
    const wchar_t* loaded;  // null: no load
  } cases[] = {
      {5121, CommandOutcome::SKIN_LOADED, L"A"}, {5122, CommandOutcome::SKIN_REFUSED, L"B"},
      {5123, CommandOutcome::EXIT, nullptr},  // break entry
      {5124, CommandOutcome::EXIT, nullptr},  // exit entry
      {5120, CommandOutcome::EXIT, nullptr},     {0, CommandOutcome::EXIT, nullptr},
      {65535, CommandOutcome::EXIT, nullptr}};
  for (const auto& c : cases) {
    FakeLoader loader{{L"A"}, {}};  // B is refused: that still keeps the program going
    EXPECT_EQ(DispatchCommand(commands, c.identifier, loader.Bind()), c.outcome) << c.identifier;
    if (c.loaded == nullptr) {
      // Without a key there is no name to load, so the loader must not have been called at all.
      EXPECT_TRUE(loader.calls.empty());
    } else {
      EXPECT_EQ(loader.calls, (std::vector<std::wstring>{c.loaded}));
    }
  }
}

}  // namespace
