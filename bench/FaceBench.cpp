// Composing the face against the least work any composition must do, loading skins, and (on
// Linux) the window's own presenting, for square dials from 120 to 1920 px. After the runs a
// summary gives the ratio to the floor and the exponent k of cost ~ (W x H)^k.

#include "BenchSkins.h"
#include "app/LoadSkin.h"
#include "face/DrawClock.h"
#include "platform/Session.h"
#include "platform/FaceFrame.h"
#include "platform/Surface.h"
#include "skin/SkinFolder.h"

#include <benchmark/benchmark.h>

#ifndef _WIN32
#include "platform/ClockWindow.h"
#include "platform/qt/FaceChange.h"
#include "platform/qt/FaceWindow.h"

#include <QGuiApplication>
#endif

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int SIZES[] = {120, 240, 480, 960, 1920};

const SkinRecord& SkinOfSize(int size) {
  static std::map<int, SkinRecord> skins;
  auto found = skins.find(size);
  if (found == skins.end()) found = skins.emplace(size, MakeBenchSkin(size)).first;
  return found->second;
}

// The second steps on each iteration so every needle angle is drawn, not one cached case.
void ComposeOnFreshSurface(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const SkinRecord& skin = SkinOfSize(size);
  int second = 0;
  for (auto _ : state) {
    platform::Surface surface(size, size);
    ComposeFace(skin, 10, 8, second, surface);
    second = (second + 7) % 60;
    benchmark::DoNotOptimize(surface.HasPixels());
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
  state.SetBytesProcessed(state.iterations() * size * size * 4);
}

// The surface's own share: allocation, clearing and the drawing context.
void SurfaceOnly(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  for (auto _ : state) {
    platform::Surface surface(size, size);
    benchmark::DoNotOptimize(surface.HasPixels());
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
  state.SetBytesProcessed(state.iterations() * size * size * 4);
}

// Surface plus dial, no needles: what the three rotated needles add is ComposeFace less this.
void DialOnly(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const SkinRecord& skin = SkinOfSize(size);
  for (auto _ : state) {
    platform::Surface surface(size, size);
    platform::FaceFrame frame;
    frame.Draw(*skin.dialImage, 0, 0, size, size);
    surface.Paint(frame);
    benchmark::DoNotOptimize(surface.HasPixels());
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
  state.SetBytesProcessed(state.iterations() * size * size * 4);
}

// The floor: clear W x H x 4 bytes and copy the dial over them once.
void FloorMemsetAndCopy(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const std::size_t bytes = static_cast<std::size_t>(size) * size * 4;
  std::vector<std::uint8_t> target(bytes);
  std::vector<std::uint8_t> dial(bytes, 0x7f);
  for (auto _ : state) {
    std::memset(target.data(), 0, bytes);
    benchmark::ClobberMemory();
    std::memcpy(target.data(), dial.data(), bytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

#ifndef _WIN32
// The Linux window keeps its face. A tick paints again only the rows the moving needles cover;
// a skin change paints the whole face into the kept buffer (no allocation, no clear) and hands
// it to the window system's buffer.
platform::FaceWindow* BenchWindow() {
  static platform::FaceWindow* window = [] {
    auto* made = new platform::FaceWindow();
    made->setPosition(0, 0);
    made->show();
    return made;
  }();
  return window;
}

void PresentFace(const SkinRecord& skin, int hour, int minute, int second) {
  BenchWindow()->Show(FaceFrameOf(skin, hour, minute, second));
}

std::vector<raster::PlacedDraw> DrawsAt(const SkinRecord& skin, int t) {
  return FaceFrameOf(skin, t / 3600 % 24, t / 60 % 60, t % 60).Placed();
}

// The pixels a tick's changed area holds, over a minute of ticks: with the needles' outlines,
// and with their whole rectangles.
void CountChangedArea(const SkinRecord& skin, benchmark::State& state) {
  const QSize face(skin.dialWidth, skin.dialHeight);
  const auto pixels = [&](const std::vector<raster::PlacedDraw>& before,
                          const std::vector<raster::PlacedDraw>& after) {
    double n = 0;
    for (const QRect& r : platform::FindFaceChange(before, after, face))
      n += r.width() * r.height();
    return n;
  };
  double own = 0;
  double whole = 0;
  std::vector<raster::PlacedDraw> before = DrawsAt(skin, 10 * 3600 + 8 * 60);
  for (int t = 10 * 3600 + 8 * 60 + 1; t <= 10 * 3600 + 9 * 60; ++t) {
    std::vector<raster::PlacedDraw> after = DrawsAt(skin, t);
    own += pixels(before, after);
    for (auto* draws : {&before, &after}) {
      for (raster::PlacedDraw& draw : *draws) draw.outline = nullptr;
    }
    whole += pixels(before, after);
    before = DrawsAt(skin, t);
  }
  state.counters["area_px"] = own / 60;
  state.counters["rect_px"] = whole / 60;
}

// Consecutive seconds, as the running clock draws them.
void WindowTick(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const SkinRecord& skin = SkinOfSize(size);
  CountChangedArea(skin, state);
  BenchWindow()->Resize(size, size);
  int t = 10 * 3600 + 8 * 60;
  PresentFace(skin, 10, 8, 0);
  for (auto _ : state) {
    ++t;
    PresentFace(skin, t / 3600 % 24, t / 60 % 60, t % 60);
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
}

// A tick whose face the wake before prepared ahead: what a wake does before its face is on
// screen. The prepare that follows, in the same wake, is left out of the time.
void WindowShowAhead(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const SkinRecord& skin = SkinOfSize(size);
  BenchWindow()->Resize(size, size);
  int t = 10 * 3600 + 8 * 60;
  const auto composeAhead = [&skin](int at) {
    BenchWindow()->Prepare(FaceFrameOf(skin, at / 3600 % 24, at / 60 % 60, at % 60));
  };
  PresentFace(skin, 10, 8, 0);
  composeAhead(t + 1);
  for (auto _ : state) {
    ++t;
    PresentFace(skin, t / 3600 % 24, t / 60 % 60, t % 60);
    state.PauseTiming();
    composeAhead(t + 1);
    state.ResumeTiming();
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
}

// Two skins of the same size in turn: every present is a whole new face.
void WindowWholeFace(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const SkinRecord& skin = SkinOfSize(size);
  static std::map<int, SkinRecord> others;
  auto other = others.find(size);
  if (other == others.end()) other = others.emplace(size, MakeBenchSkin(size)).first;
  BenchWindow()->Resize(size, size);
  int second = 0;
  bool first = true;
  for (auto _ : state) {
    PresentFace(first ? skin : other->second, 10, 8, second);
    first = !first;
    second = (second + 7) % 60;
  }
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
  state.SetBytesProcessed(state.iterations() * size * size * 4);
}
#endif

std::wstring BenchSkinName(int size) { return L"bench" + std::to_wstring(size); }

// Reading and putting in use, with no window to size or draw.
void LoadSkinOfSize(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Clock clock;
  for (auto _ : state) {
    if (!LoadSkin(clock, BenchSkinName(size))) {
      state.SkipWithError("LoadSkin refused the generated skin");
      break;
    }
  }
  ReleaseSkinImages(clock.CurrentSkin);
  state.SetComplexityN(static_cast<std::int64_t>(size) * size);
}

benchmark::internal::Benchmark* Register(const char* name, void (*function)(benchmark::State&)) {
  auto* b = benchmark::RegisterBenchmark(name, function);
  for (int size : SIZES) b->Arg(size);
  return b->Unit(benchmark::kMicrosecond)->UseRealTime()->Complexity(benchmark::oN);
}

// Keeps each family's time per iteration by pixel count for the summary.
class Collector : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::map<std::int64_t, double>> microseconds;

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.complexity_n > 0) {
        microseconds[run.run_name.function_name][run.complexity_n] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

// Least-squares slope of log(time) over log(pixels): 1 is linear in W x H.
double GrowthExponent(const std::map<std::int64_t, double>& times) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [pixels, time] : times) {
    const double x = std::log(static_cast<double>(pixels));
    const double y = std::log(time);
    n += 1;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  const double denominator = n * sxx - sx * sx;
  return n < 2 || denominator == 0 ? 0 : (n * sxy - sx * sy) / denominator;
}

void PrintSummary(const Collector& collector) {
  auto family = [&](const char* name) -> const std::map<std::int64_t, double>& {
    static const std::map<std::int64_t, double> none;
    const auto found = collector.microseconds.find(name);
    return found == collector.microseconds.end() ? none : found->second;
  };
  const auto& compose = family("ComposeFace");
  const auto& surface = family("SurfaceOnly");
  const auto& dial = family("DialOnly");
  const auto& floor = family("FloorMemsetAndCopy");
  const auto& load = family("LoadSkin");
  const auto& whole = family("WindowWholeFace");
  const auto& tick = family("WindowTick");
  const auto& ahead = family("WindowShowAhead");
  auto at = [](const std::map<std::int64_t, double>& times, std::int64_t pixels) {
    const auto found = times.find(pixels);
    return found == times.end() ? NAN : found->second;
  };
  std::printf("\nSUMMARY (%s)\n", SKINCLOCK_BENCH_PLATFORM);
  std::printf("%6s %12s %12s %12s %12s %8s %10s %12s %12s %8s %10s %10s\n", "dial", "compose_us",
              "surface_us", "+dial_us", "floor_us", "ratio", "ns/px", "loadskin_us", "window_us",
              "ratio", "tick_us", "ahead_us");
  for (int size : SIZES) {
    const std::int64_t pixels = static_cast<std::int64_t>(size) * size;
    const double c = at(compose, pixels);
    const double f = at(floor, pixels);
    const double w = at(whole, pixels);
    std::printf("%6d %12.1f %12.1f %12.1f %12.2f %8.2f %10.3f %12.1f %12.1f %8.2f %10.1f %10.1f\n",
                size, c, at(surface, pixels), at(dial, pixels), f, c / f,
                c * 1000 / static_cast<double>(pixels), at(load, pixels), w, w / f,
                at(tick, pixels), at(ahead, pixels));
  }
  std::printf(
      "growth exponent k in time ~ (W x H)^k, 120..1920 px: compose %.2f, floor %.2f, "
      "LoadSkin %.2f\n",
      GrowthExponent(compose), GrowthExponent(floor), GrowthExponent(load));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
#ifndef _WIN32
  QGuiApplication application(argc, argv);
#endif
  const platform::ImagingSession imaging;
  const platform::ComApartment com;

  for (int size : SIZES) {
    if (!WriteBenchSkin(size, SkinFolderPath(BenchSkinName(size)))) {
      std::fprintf(stderr, "could not write the %d px skin under %ls\n", size,
                   SkinsFolder().c_str());
      return 1;
    }
  }
  Register("ComposeFace", ComposeOnFreshSurface);
  Register("SurfaceOnly", SurfaceOnly);
  Register("DialOnly", DialOnly);
  Register("FloorMemsetAndCopy", FloorMemsetAndCopy);
  Register("LoadSkin", LoadSkinOfSize);
#ifndef _WIN32
  Register("WindowWholeFace", WindowWholeFace);
  Register("WindowTick", WindowTick);
  // The untimed compose ahead costs tens of times the show: a count of its own, or the
  // iterations that fill the run's time would take minutes.
  Register("WindowShowAhead", WindowShowAhead)->Iterations(400);
#endif

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  PrintSummary(collector);
  benchmark::Shutdown();
  return 0;
}
