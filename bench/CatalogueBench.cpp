// What opening the menu costs now that it lists the skins folder each time: the listing and the
// catalogue listed again, for folders of 4 to 60,413 skins, as it is when nothing changed and
// when a skin came or went. Only the menu's own rebuild, the toolkit's, is left out.

#include "app/SkinCatalogue.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int SKIN_COUNTS[] = {4, 450, 5000, static_cast<int>(MAX_LISTED_SKINS)};

// A skins folder of empty skin folders, "skin00000" on, made once for each count.
const std::wstring& SkinsFolderOf(int skins) {
  static std::vector<std::pair<int, std::wstring>> made;
  for (const auto& [count, folder] : made) {
    if (count == skins) return folder;
  }
  const fs::path folder =
      fs::temp_directory_path() / ("skinclock-catalogue-bench-" + std::to_string(skins));
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  for (int i = 0; i < skins; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "skin%05d", i);
    fs::create_directories(folder / name);
  }
  made.emplace_back(skins, folder.wstring() + platform::PATH_SEPARATOR);
  return made.back().second;
}

SkinCatalogue StartCatalogue(const std::wstring& folder) {
  return BuildCatalogue(platform::ListFolder(folder), [](const std::wstring&) { return true; });
}

// A menu opened with the folder as it was.
void MenuOpening(benchmark::State& state) {
  const std::wstring& folder = SkinsFolderOf(static_cast<int>(state.range(0)));
  SkinCatalogue catalogue = StartCatalogue(folder);
  for (auto _ : state) {
    const bool changed = RelistCatalogue(catalogue, SkinNames(platform::ListFolder(folder)));
    benchmark::DoNotOptimize(changed);
  }
}

// The catalogue listed again with one skin more, then one fewer, by turns: the entries made
// anew and compared, the listing left out.
void CatalogueChanged(benchmark::State& state) {
  const std::wstring& folder = SkinsFolderOf(static_cast<int>(state.range(0)));
  SkinCatalogue catalogue = StartCatalogue(folder);
  const std::vector<std::wstring> names = SkinNames(platform::ListFolder(folder));
  std::vector<std::wstring> more = names;
  more.insert(more.begin(), L"another");
  bool longer = false;
  for (auto _ : state) {
    longer = !longer;
    benchmark::DoNotOptimize(RelistCatalogue(catalogue, longer ? more : names));
  }
}

void Counts(benchmark::internal::Benchmark* benchmark) {
  for (const int count : SKIN_COUNTS) benchmark->Arg(count);
  benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(MenuOpening)->Apply(Counts);
BENCHMARK(CatalogueChanged)->Apply(Counts);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const int count : SKIN_COUNTS) {
    std::error_code ignored;
    fs::remove_all(
        fs::temp_directory_path() / ("skinclock-catalogue-bench-" + std::to_string(count)),
        ignored);
  }
  return 0;
}
