#include "app/scenario_runner.h"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "base/log.h"
#include "base/safe_file.h"
#include "web/memory_sampler.h"

namespace zelm {
namespace {

bool FolderIsOpen(const BrowserState& state, std::uint64_t folderId) {
  for (const Space& space : state.spaces) {
    for (const Folder& folder : space.folders) {
      if (folder.id == folderId) return folder.expanded || folder.expandedPinned;
    }
  }
  return false;
}

}  // namespace

ScenarioRunner::ScenarioRunner(BrowserApp& app, ScenarioPorts ports) : app_(app), ports_(std::move(ports)) {}

void ScenarioRunner::OnTimer() {
  ports_.stopTimer();
  if (finished_) return;
  // Each step measures what the steps before it asked for. Web views that
  // are still being created (the engine's first start takes seconds on a
  // busy machine) and pages not yet loaded are waited for, within a bound,
  // so that a line never reports a state the browser had not reached yet.
  if (app_.Host().PagesSettling() && settledForMs_ < kMaxSettleMs) {
    settledForMs_ += kSettlePollMs;
    ports_.startTimer(kSettlePollMs);
    return;
  }
  settledForMs_ = 0;
  const std::int32_t step = step_++;
  std::optional<int> delay;
  switch (app_.Options().scenario) {
    case ScenarioKind::E003: delay = StepE003(step); break;
    case ScenarioKind::E004: delay = StepE004(step); break;
    case ScenarioKind::E005: delay = StepE005(step); break;
    case ScenarioKind::E006: delay = StepE006(step); break;
    case ScenarioKind::Benchmark: delay = StepBenchmark(step); break;
    case ScenarioKind::None: return;
  }
  if (delay) ports_.startTimer(*delay);
}

void ScenarioRunner::AppendReportLine(std::string_view label) {
  const MemoryStats stats = ports_.sampleMemory();
  app_.GetShell().State().latestStats = stats;
  report_ += FormatReportLine(label, app_.Host().PageCount(), stats);
}

std::optional<int> ScenarioRunner::StepE003(std::int32_t step) {
  const FirstRunIds& ids = app_.Content().firstRunIds;
  switch (step) {
    case 0:
      AppendReportLine("1_IDLE");
      Apply(app_.Model().ShowTabs({ids.youTubeTabId, ids.exampleTabId}, ports_.clock()));
      return 10000;
    case 1:
      AppendReportLine("2_PARALLEL_WAKE_2_TABS");
      Apply(app_.Model().SwitchSpace(ids.workSpaceId, ports_.clock()));
      return 4000;
    case 2:
      AppendReportLine("3_SWITCHED_TO_WORK_0_LOADED");
      ActivateTab(ids.docsTabId);
      return 8000;
    case 3:
      AppendReportLine("4_WORK_TAB_ACTIVE");
      UnloadSpaceTabs();
      return 4000;
    default:
      AppendReportLine("5_ALL_UNLOADED");
      Finish();
      return std::nullopt;
  }
}

std::optional<int> ScenarioRunner::StepE004(std::int32_t step) {
  Shell& shell = app_.GetShell();
  AppSettings& settings = app_.Settings();
  switch (step) {
    case 0:
      AppendReportLine("1_LIGHT_LEFT_IDLE");
      app_.ApplyTheme(Theme::Dark);
      return 600;
    case 1:
      AppendReportLine("2_DARK_LEFT_IDLE");
      settings.sidebarWidth = 56;
      shell.UpdateLayout();
      ports_.repaint();
      return 400;
    case 2:
      AppendReportLine("3_DARK_ICON_ONLY_IDLE");
      settings.sidebarWidth = 244;
      shell.CycleTabBarPosition();
      shell.CycleTabBarPosition();
      return 400;
    case 3:
      AppendReportLine("4_DARK_TOP_IDLE");
      shell.CycleTabBarPosition();
      shell.ToggleSidebar();  // also ends a peek, lays out and repaints
      return 400;
    default: {
      AppendReportLine("5_DARK_HIDDEN_IDLE");
      shell.ToggleSidebar();
      shell.CycleTabBarPosition();
      app_.ApplyTheme(Theme::Light);
      const std::uint64_t folder = app_.Content().firstRunIds.readingFolderId;
      app_.Model().ToggleFolderExpanded(folder);
      ports_.repaint();
      report_ += FolderIsOpen(app_.Model(), folder) ? "folder_temp_open=true\n" : "folder_temp_open=false\n";
      AppendReportLine("6_LIGHT_RESTORED_IDLE");
      Finish();
      return std::nullopt;
    }
  }
}

std::optional<int> ScenarioRunner::StepE005(std::int32_t step) {
  const FirstRunIds& ids = app_.Content().firstRunIds;
  BrowserState& model = app_.Model();
  switch (step) {
    case 0: {
      AppendReportLine("1_IDLE");
      std::vector<TabId> panes;
      if (const Space* space = model.ActiveSpace(); space && space->tabs.size() > 2) {
        panes = {space->tabs[0].id, space->tabs[1].id, ids.exampleTabId};
      }
      Apply(model.JoinTabsAsSplit(panes, ports_.clock()));
      return 6000;
    }
    case 1:
      AppendReportLine("2_SPLIT_3_TABS_HORIZONTAL");
      model.ToggleSplitOrientation();  // does nothing without a split
      app_.Host().LayoutWebViews();
      ports_.repaint();
      return 1500;
    case 2:
      AppendReportLine("3_SPLIT_3_TABS_VERTICAL");
      Apply(model.SwitchSpace(ids.workSpaceId, ports_.clock()));
      return 3000;
    default:
      AppendReportLine("4_SWITCHED_SPACE_0_WV2");
      Finish();
      return std::nullopt;
  }
}

std::optional<int> ScenarioRunner::StepE006(std::int32_t step) {
  switch (step) {
    case 0:
      AppendReportLine("1_PRIVATE_IDLE");
      ActivateTab(app_.GetShell().State().privateScenarioTabId);
      return 4000;
    case 1:
      AppendReportLine("2_PRIVATE_TAB_LOADED");
      UnloadSpaceTabs();
      return 2500;
    default:
      AppendReportLine("3_PRIVATE_UNLOADED_0_WV2");
      Finish();
      return std::nullopt;
  }
}

std::optional<int> ScenarioRunner::StepBenchmark(std::int32_t step) {
  const std::vector<TabId>& tabs = app_.GetShell().State().benchmarkTabIds;
  if (step == 0) {
    AppendReportLine("1_IDLE_0_TABS");
    if (!tabs.empty()) ActivateTab(tabs.front());
    return 7000;
  }
  if (step == 1) {
    AppendReportLine("2_19_SLEEPING_1_YT_ULTRALIGHT");
    return 400;
  }
  if (step <= 20) {
    // One more tab every 650 ms; the last one gets time to finish loading.
    const auto index = static_cast<std::size_t>(step - 1);
    if (index < tabs.size()) ActivateTab(tabs[index]);
    return step < 20 ? 650 : 5000;
  }
  if (step == 21) {
    AppendReportLine("3_20_ACTIVE_TABS");
    UnloadSpaceTabs();
    return 3000;
  }
  AppendReportLine("4_AFTER_SPACE_UNLOAD");
  Finish();
  return std::nullopt;
}

void ScenarioRunner::Finish() {
  finished_ = true;
  // The run still ends without its report; the log says why it is missing.
  const std::string& path = app_.Options().reportPath;
  if (const FileResult written = WriteReportFile(path, report_); !written) {
    LogFailure("cannot write the scenario report " + path, written.error);
  }
  ports_.quit();
}

FileResult WriteReportFile(const std::string& path, std::string_view text) {
  // The report goes where the command line says, but never through a link
  // planted there, and never into folders made up on the way.
  const std::string folder = ParentFolder(path);
  struct stat st {};
  if (!folder.empty() && ::stat(folder.c_str(), &st) != 0) return {errno != 0 ? errno : ENOENT};
  if (!folder.empty() && !S_ISDIR(st.st_mode)) return {ENOTDIR};
  return ReplaceFileSafely(path, text, 0644);
}

}  // namespace zelm
