// What the model holds when the browser starts: the saved session, the
// first-run content, a private window's empty space, or the content of a
// scripted scenario.
#pragma once

#include <vector>

#include "app/launch_options.h"
#include "model/browser_state.h"
#include "model/first_run.h"

namespace zelm {

struct LaunchContent {
  std::uint64_t scenarioSpaceId = 0;  // "Privado" or "Benchmark"
  std::vector<TabId> benchmarkTabIds;
  TabId privateScenarioTabId = 0;
  FirstRunIds firstRunIds;
  bool sessionLoaded = false;
};

// The twenty pages the benchmark opens one after another.
struct BenchmarkPage {
  const char16_t* title;
  const char16_t* url;
};
std::vector<BenchmarkPage> BenchmarkPages();

// Fills an empty model. A normal start reads the session and, when that
// fails, writes the first-run content back at once so a damaged file is
// replaced by something usable.
LaunchContent FillModelForLaunch(const LaunchOptions& options, const DataPaths& paths, BrowserState& state,
                                 AppSettings& settings, SteadyNanos now);

}  // namespace zelm
