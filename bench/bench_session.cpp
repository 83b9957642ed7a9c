// Saving and loading a 200-tab session (a save is formatted on the UI
// thread at most once a second, so formatting has to stay well below a
// frame), and loading sessions of 1k, 10k and 80k spaces.
// Each iteration is timed on its own so that the counters show the median
// and the 99th percentile, not only the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/session_file.h"

namespace {

constexpr int kTabs = 200;

// Four spaces of fifty tabs: some pinned, some in folders, the rest loose,
// with titles and addresses of a realistic length.
zelm::BrowserState MakeSession() {
  zelm::BrowserState state;
  for (int s = 0; s < 4; ++s) {
    const auto space = state.AddSpace(u"Space " + std::u16string(1, char16_t(u'A' + s)));
    const auto reading = state.AddFolder(space, u"Reading");
    const auto work = state.AddFolder(space, u"Work \u00e9t\u00e9");
    for (int t = 0; t < kTabs / 4; ++t) {
      std::u16string n;
      for (char c : std::to_string(s * 100 + t)) n += static_cast<char16_t>(c);
      const bool pinned = t < 3;
      std::optional<std::uint64_t> folder;
      if (!pinned && t % 3 == 0) folder = t % 2 ? reading : work;
      state.AddTab(
          space, u"Article " + n + u" \u2014 a page title of ordinary length | Site",
          u"https://www.example.org/articles/" + n + u"?utm_source=feed&ref=zelm#section-2", pinned,
          folder);
    }
  }
  return state;
}

std::string TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelm-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void ReportPercentiles(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters["median_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

// `micros` gets each iteration's time in run order.
template <typename Step>
void TimeIterations(benchmark::State& state, std::vector<double>& micros, Step step) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::vector<double> sorted = micros;
  ReportPercentiles(state, sorted);
}

template <typename Step>
void TimeIterations(benchmark::State& state, Step step) {
  std::vector<double> micros;
  TimeIterations(state, micros, step);
}

void BM_SaveAndLoad200Tabs(benchmark::State& state) {
  const std::string dir = TempFolder();
  const std::string path = dir + "/zelm_userdata/session.json";
  const zelm::BrowserState model = MakeSession();
  const zelm::AppSettings settings;
  TimeIterations(state, [&] {
    if (!zelm::WriteSessionFile(path, model, settings)) state.SkipWithError("write failed");
    zelm::BrowserState loaded;
    zelm::AppSettings loadedSettings;
    if (!zelm::LoadSession(path, loaded, loadedSettings, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  });
  state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SaveAndLoad200Tabs)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The parts without the disk: formatting the text and parsing it back.
void BM_FormatAndParse200Tabs(benchmark::State& state) {
  const zelm::BrowserState model = MakeSession();
  const zelm::AppSettings settings;
  TimeIterations(state, [&] {
    const std::string text = zelm::FormatSessionText(model, settings);
    zelm::BrowserState loaded;
    zelm::AppSettings loadedSettings;
    if (!zelm::LoadSessionFromText(text, loaded, loadedSettings, 0))
      state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  });
}
BENCHMARK(BM_FormatAndParse200Tabs)->Unit(benchmark::kMicrosecond)->Iterations(5000);

// Loading must grow linearly with the number of spaces (a user with tens of
// thousands of spaces, or a file made to look like one): the per-space
// figure stays flat from 1k to 80k when it does. The median is over loads
// that reuse the heap of the loads before; first_ms is the run's first
// load, a cold start when one size is run alone
// (--benchmark_filter=BM_LoadManySpaces/80000).
void BM_LoadManySpaces(benchmark::State& state) {
  const auto spaces = static_cast<int>(state.range(0));
  // Between two loads the whole tree is freed at the top of the heap, and
  // by default the allocator hands it back to the system only to fault it
  // in again on the next load: that would time the allocator's trimming,
  // which a browser loading its session once never does mid-load.
  ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  // Built directly: the model's AddTab looks its space up, which would
  // make only the setup quadratic.
  zelm::BrowserState model;
  for (int s = 0; s < spaces; ++s) {
    zelm::Space space;
    space.id = model.nextId++;
    space.name = u"Space";
    zelm::Tab tab;
    tab.id = model.nextId++;
    tab.title = u"Tab";
    tab.url = u"https://example.org/";
    tab.pinned = s % 2 == 0;
    space.tabs.push_back(std::move(tab));
    model.spaces.push_back(std::move(space));
  }
  const std::string text = zelm::FormatSessionText(model, zelm::AppSettings{});
  model = {};
  std::vector<double> micros;
  TimeIterations(state, micros, [&] {
    zelm::BrowserState loaded;
    zelm::AppSettings loadedSettings;
    if (!zelm::LoadSessionFromText(text, loaded, loadedSettings, 0)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  });
  state.counters["file_bytes"] = static_cast<double>(text.size());
  // The library may call this more than once per size (to pick the
  // iteration count); the first load of the process is kept.
  static std::map<int, double> firstMicros;
  if (!micros.empty()) firstMicros.emplace(spaces, micros.front());
  state.counters["first_ms"] = firstMicros[spaces] / 1000;
  state.counters["median_ns_per_space"] = state.counters["median_us"] * 1000 / spaces;
}
BENCHMARK(BM_LoadManySpaces)->Arg(1000)->Arg(10000)->Arg(80000)->MinTime(2.0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
