// What a user reads when no skin loads, or a chosen one is refused: the tool's words, escaped,
// and a command that runs as pasted.

#include "app/Shell.h"
#include "platform/Files.h"
#include "skin/FileHints.h"
#include "skin/SkinFolder.h"
#include "SkinFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::wstring SEP(1, platform::PATH_SEPARATOR);

SkinCheck MisspeltSecondNeedle() {
  SkinCheck check;
  check.refusal = SkinRefusal::SECOND_FILENAME_MISSING;
  check.expression = SKIN_PARTS[3].fileNameExpression;
  check.detail = L"<skin> has no <secondNeedle>; it has <secondNeedel> (misspelt?)";
  return check;
}

TEST(NoSkinMessage, NamesTheFirstRefusalsWithWhyThenHowManyMoreAndTheCommand) {
  const std::wstring theme = SEP + L"opt" + SEP + L"clock" + SEP + L"Theme" + SEP;
  const std::wstring own = SEP + L"home" + SEP + L"Theme" + SEP;
  StartRefusals refused;
  SkinCheck missing;
  missing.refusal = SkinRefusal::SETTINGS_FILE_DOES_NOT_OPEN;
  missing.detail = L"No such file";
  for (int i = 0; i < 6; ++i) {
    const std::wstring name = L"Skin" + std::to_wstring(i);
    refused.Add(name, theme + name + SEP, i == 0 ? MisspeltSecondNeedle() : missing);
  }
  refused.Add(L"Mine", own + L"Mine" + SEP, missing);
  EXPECT_EQ(refused.Count(), 7u);
  EXPECT_EQ(refused.Folders(), (std::vector<std::wstring>{theme, own}));

  const std::vector<std::wstring> lines = NoSkinLines({theme, own}, refused);
  std::vector<std::wstring> expected = {
      L"Failed to load skin",
      L"Skins were looked for in:",
      L"  " + theme,
      L"  " + own,
      L"and each of the 7 skins found was refused:",
      L"  Skin0: secondNeedle/filename: no such element (<skin> has no <secondNeedle>; it has "
      L"<secondNeedel> (misspelt?))",
  };
  for (int i = 1; i < 5; ++i) {
    expected.push_back(L"  Skin" + std::to_wstring(i) +
                       L": setting.xml does not open (No such file)");
  }
  expected.push_back(L"  and 2 more");
  expected.push_back(L"To check them, run:");
  expected.push_back(L"  " + CheckCommand({theme, own}));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(JoinedLines({L"a", L"b", L"c"}), L"a\nb\nc");
}

TEST(NoSkinMessage, SaysWhenNoSkinWasFoundAndOffersNoCommand) {
  const std::wstring theme = SEP + L"t" + SEP;
  const std::vector<std::wstring> lines = NoSkinLines({theme}, StartRefusals{});
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2], L"  " + theme);
  EXPECT_EQ(lines[3].rfind(L"and none was found there", 0), 0u) << lines[3];
}

// Pasted into the platform's own command line, the command names every skin folder there and no
// more: the shell's folders-only wildcard on Linux, the tool's own on Windows, quoted as needed.
TEST(NoSkinMessage, TheCommandRunsAsPasted) {
  struct {
    std::wstring folder;
    std::wstring argument;
  } cases[] = {
      {L"/usr/lib/skinclock/Theme/", L"/usr/lib/skinclock/Theme/*/"},
      {L"/home/é/.local/share/skinclock/Theme/", L"/home/é/.local/share/skinclock/Theme/*/"},
      {L"/tmp/a b/it's/", L"'/tmp/a b/it'\\''s/'*/"},
      {L"/tmp/$HOME;x/", L"'/tmp/$HOME;x/'*/"},
  };
  std::wstring tool = L"skinclock-skin";
  if (OnWindows()) {
    tool = ProgramFolder() + L"skinclock-skin.exe";
    if (tool.find(L' ') != std::wstring::npos) tool = L"\"" + tool + L"\"";
    cases[0] = {L"C:\\clock\\Theme\\", L"C:\\clock\\Theme\\*\\"};
    cases[1] = {L"C:\\Program Files\\clock\\Theme\\", L"\"C:\\Program Files\\clock\\Theme\"\\*\\"};
    cases[2] = {L"C:\\R&D\\Theme\\", L"\"C:\\R&D\\Theme\"\\*\\"};
    cases[3] = {L"C:\\(x)\\", L"\"C:\\(x)\"\\*\\"};
  }
  for (const auto& c : cases) {
    EXPECT_EQ(CheckCommand({c.folder}), tool + L" check " + c.argument);
  }
  EXPECT_EQ(CheckCommand({cases[0].folder, cases[2].folder}),
            tool + L" check " + cases[0].argument + L" " + cases[2].argument);
}

#ifndef _WIN32
// The shell itself expands the command to the skin folders there, and to nothing else: a plain
// file and a folder whose name starts with a full stop are no skins.
TEST(NoSkinMessage, TheShellExpandsTheCommandToTheSkinFolders) {
  const std::filesystem::path scratch = MakeScratchFolder();
  const std::filesystem::path theme = scratch / "a b" / "it's $HOME";
  for (const char* skin : {"One", "Two & Three", ".hidden"}) {
    std::filesystem::create_directories(theme / skin);
  }
  WriteFile(theme / "notes.txt", "not a skin");
  const std::wstring command = CheckCommand({WidePath(theme) + L"/"});
  const std::wstring tool = L"skinclock-skin check";
  ASSERT_EQ(command.rfind(tool, 0), 0u);
  // printf stands in for the tool: a line for each argument it is handed.
  const std::string line =
      "printf '%s\\n'" + FsPath(command.substr(tool.size())).string() + " 2>&1";
  std::string said;
  if (FILE* shell = popen(line.c_str(), "r")) {
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, shell) != nullptr) said += buffer;
    pclose(shell);
  }
  std::filesystem::remove_all(scratch);
  const std::string folder = FsPath(WidePath(theme)).string();
  EXPECT_EQ(said, folder + "/One/\n" + folder + "/Two & Three/\n");
}
#endif

// A name that holds an escape sequence, a bell or a carriage return reaches no terminal, box or
// notification raw: each control character reads \xNN, as the tool prints it.
TEST(RefusedSkinMessage, EscapesControlCharactersAsTheToolDoes) {
  const std::wstring name =
      L"zz \x1b[31mRED\x1b[0m \x07"
      L"bell \r\rX";
  EXPECT_EQ(
      RefusedSkinText(name, MisspeltSecondNeedle()),
      L"zz \\x1b[31mRED\\x1b[0m \\x07bell \\x0d\\x0dX: secondNeedle/filename: no such element "
      L"(<skin> has no <secondNeedle>; it has <secondNeedel> (misspelt?))");
  StartRefusals refused;
  refused.Add(name, SEP + L"t" + SEP + name + SEP, MisspeltSecondNeedle());
  for (const std::wstring& line : NoSkinLines({SEP + L"t" + SEP}, refused)) {
    for (const wchar_t c : line) EXPECT_GE(c, 0x20) << "a control character in: " << line;
  }
}

}  // namespace
