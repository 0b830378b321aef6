#include "app/SkinCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::FolderEntry;

// A loader that records every call and succeeds only for the names given.
struct FakeLoader {
  std::vector<std::wstring> good;
  std::vector<std::wstring> calls;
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

std::vector<std::int32_t> Identifiers(const SkinCatalogue& catalogue) {
  std::vector<std::int32_t> ids;
  for (const auto& entry : catalogue.entries) ids.push_back(entry.identifier);
  return ids;
}

TEST(SkinCatalogue, ListsSkinFoldersInListingOrderFromTheFirstEntry) {
  // Not sorted, and the first entry is a skin: it must not be passed over.
  const std::vector<FolderEntry> listing = {
      {L"Zeta", true}, {L".", true}, {L"..", true}, {L"readme.txt", false},
      {L".hidden", true}, {L"Alpha", true}, {L"notes", false}, {L"Mid", true}};
  FakeLoader loader{{L"Mid"}, {}};
  const SkinCatalogue catalogue = BuildCatalogue(listing, loader.Bind());

  EXPECT_EQ(Identifiers(catalogue), (std::vector<std::int32_t>{5121, 5122, 5123, 5124, 5125}));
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

TEST(SkinCatalogue, FoldersAfterTheLoadedOneAreListedButNotLoaded) {
  const std::vector<FolderEntry> listing = {{L"A", true}, {L"B", true}, {L"C", true}};
  FakeLoader loader{{L"A", L"B", L"C"}, {}};
  const SkinCatalogue catalogue = BuildCatalogue(listing, loader.Bind());
  EXPECT_EQ(loader.calls, (std::vector<std::wstring>{L"A"}));
  EXPECT_EQ(catalogue.commands.size(), 3u);
  EXPECT_EQ(catalogue.entries.back().identifier, 5125);
}

TEST(SkinCatalogue, NoSkinFoldersGivesOnlyBreakAndExitAndNothingLoaded) {
  for (const auto& listing : std::vector<std::vector<FolderEntry>>{
           {}, {{L".", true}, {L"..", true}, {L"setting.xml", false}}}) {
    FakeLoader loader;
    const SkinCatalogue catalogue = BuildCatalogue(listing, loader.Bind());
    EXPECT_FALSE(catalogue.loaded);
    EXPECT_TRUE(catalogue.commands.empty());
    EXPECT_TRUE(loader.calls.empty());
    EXPECT_EQ(Identifiers(catalogue), (std::vector<std::int32_t>{5121, 5122}));
  }
}

TEST(SkinCatalogue, NoSkinThatLoadsLeavesLoadedFalse) {
  FakeLoader loader;
  const SkinCatalogue catalogue = BuildCatalogue({{L"A", true}, {L"B", true}}, loader.Bind());
  EXPECT_FALSE(catalogue.loaded);
  EXPECT_EQ(loader.calls.size(), 2u);
}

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

TEST(CommandDispatch, FoundKeyLoadsItsSkinAnyOtherIdentifierEnds) {
  const SkinCommandMap commands = {{5121, L"A"}, {5122, L"B"}};
  const struct {
    std::uint16_t identifier;
    CommandOutcome outcome;
    const wchar_t* loaded;  // null: no load
  } cases[] = {{5121, CommandOutcome::SKIN_CHOSEN, L"A"},
               {5122, CommandOutcome::SKIN_CHOSEN, L"B"},
               {5123, CommandOutcome::EXIT, nullptr},  // break entry
               {5124, CommandOutcome::EXIT, nullptr},  // exit entry
               {5120, CommandOutcome::EXIT, nullptr},
               {0, CommandOutcome::EXIT, nullptr},
               {65535, CommandOutcome::EXIT, nullptr}};
  for (const auto& c : cases) {
    FakeLoader loader;  // every load fails: a refused skin still keeps the program going
    EXPECT_EQ(DispatchCommand(commands, c.identifier, loader.Bind()), c.outcome) << c.identifier;
    if (c.loaded == nullptr) {
      EXPECT_TRUE(loader.calls.empty());
    } else {
      EXPECT_EQ(loader.calls, (std::vector<std::wstring>{c.loaded}));
    }
  }
}

}  // namespace
