// What the model holds when the browser starts: the saved session, the
// first-run content, a private window's empty space, or the content of a
// scripted scenario.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "app/launch_options.h"
#include "base/safe_file.h"
#include "model/browser_state.h"
#include "model/first_run.h"

namespace zelm {

struct LaunchContent {
  std::uint64_t scenarioSpaceId = 0;  // "Privado" or "Benchmark"
  std::vector<TabId> benchmarkTabIds;
  TabId privateScenarioTabId = 0;
  FirstRunIds firstRunIds;
  bool sessionLoaded = false;
  // Said in the window: which session file could not be used and where
  // it was kept (UTF-8 path; empty when it could not be moved).
  std::u16string notice;
  std::string keptSessionCopy;
  // The unusable session could not be moved aside, so nothing may be saved
  // over it in this run.
  bool sessionSavesBlocked = false;
};

// The twenty pages the benchmark opens one after another.
struct BenchmarkPage {
  const char16_t* title;
  const char16_t* url;
};
std::vector<BenchmarkPage> BenchmarkPages();

// Fills an empty model. A normal start reads the session and, when there is
// none, writes the first-run content at once. A session that exists but
// cannot be used is first kept beside as "session.json.unreadable-<date>"
// (`wallNow` names it), so nothing the user had is lost.
LaunchContent FillModelForLaunch(const LaunchOptions& options, const DataPaths& paths, BrowserState& state,
                                 AppSettings& settings, SteadyNanos now, std::time_t wallNow = std::time(nullptr));

// False for a process that must keep nothing: a private window, a scripted
// scenario, or no session path.
bool KeepsSession(const LaunchOptions& options, const DataPaths& paths);

// Writes the session when the process keeps one (success otherwise).
FileResult SaveSession(const LaunchOptions& options, const DataPaths& paths, const BrowserState& state,
                       const AppSettings& settings);

}  // namespace zelm
