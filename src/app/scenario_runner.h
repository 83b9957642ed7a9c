// Unattended scripted runs (--verify-e003 ... --benchmark-v1). Each tick of
// the scenario timer performs one step through the same operations a user's
// clicks take, records the memory of the process tree, and the last step
// writes the report beside the executable and ends the process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/browser_app.h"
#include "model/browser_state.h"
#include "base/safe_file.h"
#include "web/memory_stats.h"

namespace zelm {

// The first tick comes this long after the event loop starts.
inline constexpr int kFirstScenarioTickMs = 1500;
// A step that finds web views still being created or pages still loading
// waits for them in ticks of this length, at most kMaxSettleMs in all.
inline constexpr int kSettlePollMs = 250;
inline constexpr int kMaxSettleMs = 60000;

struct ScenarioPorts {
  std::function<SteadyNanos()> clock;
  std::function<MemoryStats()> sampleMemory;
  std::function<void()> repaint;  // the chrome must redraw
  std::function<void()> stopTimer;
  std::function<void(int delayMs)> startTimer;
  // Ends the event loop with exit code 0. The window's close handling must
  // not run: a scenario saves no session and leaves the web views to the
  // process exit.
  std::function<void()> quit;
};

class ScenarioRunner {
 public:
  ScenarioRunner(BrowserApp& app, ScenarioPorts ports);

  // One tick of the scenario timer: stops the timer, runs the next step and
  // starts the timer again with that step's delay unless it was the last.
  void OnTimer();

  // Takes a measurement, keeps it as the shell's latest and appends its
  // report line.
  void AppendReportLine(std::string_view label);

  const std::string& Report() const { return report_; }
  std::int32_t NextStep() const { return step_; }
  bool Finished() const { return finished_; }

 private:
  // Each returns the delay before the next step, or none after the last.
  std::optional<int> StepE003(std::int32_t step);
  std::optional<int> StepE004(std::int32_t step);
  std::optional<int> StepE005(std::int32_t step);
  std::optional<int> StepE006(std::int32_t step);
  std::optional<int> StepBenchmark(std::int32_t step);

  void Apply(const LifecycleActions& actions) { app_.Host().ApplyLifecycle(actions); }
  void ActivateTab(TabId id) { Apply(app_.Model().ActivateTab(id, ports_.clock())); }
  void UnloadSpaceTabs() { Apply(app_.Model().UnloadSpaceTabs()); }
  // Writes the report and asks the event loop to end.
  void Finish();

  BrowserApp& app_;
  ScenarioPorts ports_;
  std::int32_t step_ = 0;
  int settledForMs_ = 0;  // how long the coming step has waited
  std::string report_;
  bool finished_ = false;
};

// Replaces the file at `path` with `text` (created or truncated, not the
// safe replace: a half-written report is no worse than none). ENOENT or
// ENOTDIR when its folder is not there; else the replace's reason.
FileResult WriteReportFile(const std::string& path, std::string_view text);

}  // namespace zelm
