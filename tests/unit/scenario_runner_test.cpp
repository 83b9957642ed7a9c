/*
 * Plays the command line's scripted scenarios over a fake web engine and checks the report, the
 * timer delays and the browser state that the steps leave. The harness stands in for the front
 * end: it owns the clock, the memory samples and the timer, and a test moves time on with Tick().
 * A tick hands control to the runner, which calls back to stop the timer and then either starts it
 * with the next delay or quits. A step records first and changes the browser afterwards, so a line
 * measures what the step before it left. Web views come into being when a test completes them, and
 * a step that finds them unfinished polls for a bounded time instead of recording.
 */
#include "app/scenario_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "fake_web_engine.h"
#include "log_capture_support.h"
#include "temp_folder_support.h"
#include "web/memory_sampler.h"

namespace zelm {
namespace {

namespace fs = std::filesystem;

// Nanoseconds in a millisecond. Delays are in milliseconds and the clock in nanoseconds, so a
// delay of 600 moves the clock by 600'000'000.
constexpr SteadyNanos kMs = 1'000'000;

// A whole browser over the fake engine, run by the scenario timer of a test
// clock: each tick advances the clock by the delay the previous step asked for.
class ScenarioHarness {
 public:
  // Members are built in the order of their declaration, not of this list. The public fakes and
  // counters stand before app_ and runner_, so they exist when the app and the callbacks receive
  // them and are destroyed after both; dir_ must likewise come before options_, which is parsed
  // from it.
  explicit ScenarioHarness(std::string_view commandLine)
      : folder_("zelm-scenario"),
        dir_(folder_.Path()),
        options_(ParseLaunchOptions(commandLine, dir_)),
        app_(options_, DeriveDataPaths(dir_),
             {engine, window, nullptr, [this] { return now; }, [this] { return Sample(); }, dialogs, commandBar,
              settingsPopup}),
        runner_(app_, {
                          .clock = [this] { return now; },
                          .sampleMemory = [this] { return Sample(); },
                          .repaint = [this] { ++repaints; },
                          .stopTimer = [this] { timerRunning = false; },
                          .startTimer =
                              [this](int ms) {
                                EXPECT_FALSE(timerRunning) << "the step must stop the timer first";
                                timerRunning = true;
                                delays.push_back(ms);
                              },
                          .quit = [this] { ++quits; },
                      }) {
    // The app must have started before the first tick: tests read the tabs it sets up for a
    // scenario before any step has run.
    app_.Start();
    timerRunning = true;  // started by the front end with the first delay
  }

  // One timer expiry.
  void Tick() {
    // A fatal assertion returns from Tick() alone, so a caller carries on after it.
    ASSERT_TRUE(timerRunning) << "tick of a stopped timer";
    // The last entry is the delay now pending. None has been asked for before the first tick, so
    // that one uses the front end's initial delay. With 4000 at the back, the clock moves by
    // 4'000'000'000 ns.
    now += (delays.empty() ? kFirstScenarioTickMs : delays.back()) * kMs;
    runner_.OnTimer();
  }
  // Ticks until the runner quits; `between` runs after every tick.
  void RunToEnd(const std::function<void()>& between = {}) {
    // The guard turns a scenario that never quits into a failure below instead of an endless loop.
    // `between` also runs after the tick that quits.
    for (int guard = 0; guard < 2000 && quits == 0; ++guard) {
      Tick();
      if (between) between();
    }
    // Catches both a run that used up its 2000 ticks without quitting and a tick that quit more
    // than once.
    ASSERT_EQ(quits, 1);
  }
  // Makes the pages without running their loads, unlike CompleteWebViews(). Environments go first,
  // so that a page requested when one completes is still picked up by the second loop.
  void MakeWebViews() {
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
  }
  // The web views are made and load their pages (each load ends at once:
  // the fake's site is empty).
  void CompleteWebViews() { engine.RunPending(); }

  // getline() drops the newline that ends a line and adds no empty entry after the last one:
  // "a\nb\n" gives two lines. Tests rely on this when they count lines.
  std::vector<std::string> ReportLines() const {
    std::vector<std::string> lines;
    std::istringstream in(runner_.Report());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> Labels() const {
    std::vector<std::string> labels;
    // The folder line has no " | ", so find() gives npos and substr() keeps the whole line. That
    // is why "folder_temp_open=true" stands among the expected labels.
    for (const auto& line : ReportLines()) labels.push_back(line.substr(0, line.find(" | ")));
    return labels;
  }
  // Binary mode keeps the bytes as written, for an exact comparison with Report(). A file that
  // cannot be opened reads as an empty string.
  std::string ReportFile() const {
    std::ifstream in(options_.reportPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  BrowserApp& App() { return app_; }
  ScenarioRunner& Runner() { return runner_; }
  const LaunchOptions& Options() const { return options_; }
  const std::string& Dir() const { return dir_; }
  const FirstRunIds& Ids() const { return app_.Content().firstRunIds; }

  fake::FakeEngine engine;
  apptest::FakeShellWindow window;
  apptest::FakeDialogs dialogs;
  apptest::FakeCommandBarView commandBar;
  apptest::FakeSettingsPopupView settingsPopup;
  SteadyNanos now = 1000 * 1000 * kMs;
  // The delays asked for by the runner, in order, settle polls included. The first delay is
  // missing because the front end sets it, so a run of n ticks leaves n - 1 entries.
  std::vector<int> delays;
  bool timerRunning = false;
  int quits = 0, repaints = 0, samples = 0;

 private:
  // Every sample differs, so a line shows which measurement it holds.
  MemoryStats Sample() {
    // The app and the runner draw on this one counter. The third sample, whoever takes it, has 3
    // processes, 30.0 MB for the shell and 300.0 MB for both totals.
    ++samples;
    MemoryStats stats;
    stats.webViewProcessCount = static_cast<std::uint32_t>(samples);
    stats.shellPrivateMB = 10.0 * samples;
    stats.totalPrivateMB = stats.totalWorkingSetMB = 100.0 * samples;
    return stats;
  }

  test::TempFolder folder_;
  std::string dir_;
  LaunchOptions options_;
  BrowserApp app_;
  ScenarioRunner runner_;
};

// Web views are completed after every tick here, so no step has to poll and the delays are exactly
// those of the scenario itself.
TEST(ScenarioRunnerTest, EachScenarioRecordsItsLabelsWaitsItsDelaysAndQuitsOnce) {
  struct Row {
    const char* commandLine;
    std::vector<std::string> labels;
    std::vector<int> delays;
    const char* reportName;
  };
  // 2 + 18 + 2 = 22 delays, hence 23 ticks: the first opens tab 1, the second records, ticks 3 to
  // 21 open tabs 2 to 20, tick 22 records and unloads, and tick 23 records and quits. The 650 ms
  // gaps follow ticks 3 to 20, and 5000 follows the last opening.
  std::vector<int> benchmarkDelays = {7000, 400};
  benchmarkDelays.insert(benchmarkDelays.end(), 18, 650);
  benchmarkDelays.insert(benchmarkDelays.end(), {5000, 3000});
  const Row rows[] = {
      {"--verify-e003",
       {"1_IDLE", "2_PARALLEL_WAKE_2_TABS", "3_SWITCHED_TO_WORK_0_LOADED", "4_WORK_TAB_ACTIVE", "5_ALL_UNLOADED"},
       {10000, 4000, 8000, 4000},
       "verify_e003_report.txt"},
      {"--verify-e004",
       {"1_LIGHT_LEFT_IDLE", "2_DARK_LEFT_IDLE", "3_DARK_ICON_ONLY_IDLE", "4_DARK_TOP_IDLE", "5_DARK_HIDDEN_IDLE",
        "folder_temp_open=true", "6_LIGHT_RESTORED_IDLE"},
       {600, 400, 400, 400},
       "verify_e004_report.txt"},
      {"--verify-e005",
       {"1_IDLE", "2_SPLIT_3_TABS_HORIZONTAL", "3_SPLIT_3_TABS_VERTICAL", "4_SWITCHED_SPACE_0_WV2"},
       {6000, 1500, 3000},
       "verify_e005_report.txt"},
      {"--verify-e006",
       {"1_PRIVATE_IDLE", "2_PRIVATE_TAB_LOADED", "3_PRIVATE_UNLOADED_0_WV2"},
       {4000, 2500},
       "verify_e006_report.txt"},
      {"--benchmark-v1",
       {"1_IDLE_0_TABS", "2_19_SLEEPING_1_YT_ULTRALIGHT", "3_20_ACTIVE_TABS", "4_AFTER_SPACE_UNLOAD"},
       benchmarkDelays,
       "benchmark_v1_report.txt"},
      // The benchmark steps still run over the private window's empty list.
      {"--private --benchmark-v1",
       {"1_IDLE_0_TABS", "2_19_SLEEPING_1_YT_ULTRALIGHT", "3_20_ACTIVE_TABS", "4_AFTER_SPACE_UNLOAD"},
       benchmarkDelays,
       "benchmark_v1_report.txt"},
  };
  // The unescaped bar before folder_temp_open splits the pattern into two whole-line forms, while
  // \| matches a bar in the text. A label may hold digits, capitals and underscores, and sizes
  // have one decimal.
  const std::regex lineFormat(
      R"(([0-9A-Z_]+) \| controllers=\d+ \| wv2_procs=\d+ \| shell_priv=\d+\.\dMB \| total_ws=\d+\.\dMB total_priv=\d+\.\dMB|folder_temp_open=(true|false))");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commandLine);
    ScenarioHarness run(row.commandLine);
    run.RunToEnd([&run] { run.CompleteWebViews(); });
    EXPECT_EQ(run.Labels(), row.labels);
    EXPECT_EQ(run.delays, row.delays);
    EXPECT_FALSE(run.timerRunning) << "the last step leaves the timer stopped";
    EXPECT_TRUE(run.Runner().Finished());
    for (const auto& line : run.ReportLines()) EXPECT_TRUE(std::regex_match(line, lineFormat)) << line;
    EXPECT_EQ(run.Options().reportPath, run.Dir() + "/" + row.reportName);
    // The file must hold the in-memory report byte for byte, with nothing added or left out at the
    // end.
    EXPECT_EQ(run.ReportFile(), run.Runner().Report());
    EXPECT_EQ(run.Runner().Report().back(), '\n');
    EXPECT_TRUE(run.window.calls.empty()) << "a scenario never closes the window";
    // Neither the steps nor the end save a session.
    EXPECT_FALSE(fs::exists(run.Dir() + "/zelm_userdata/session.json"));

    // A late expiry (already queued when the loop was asked to end) does nothing.
    const std::string report = run.Runner().Report();
    // Called directly because Tick() insists on a running timer, and the last step has left it
    // stopped.
    run.Runner().OnTimer();
    EXPECT_EQ(run.quits, 1);
    EXPECT_EQ(run.Runner().Report(), report);
  }
}

TEST(ScenarioRunnerTest, ReportLineKeepsTheSampleAsLatestAndCountsTheControllers) {
  ScenarioHarness run("--verify-e003");
  run.Tick();  // shows two tabs; their web views are not there yet
  // The process count equals the number of samples taken so far, so this shows that the state
  // holds the newest sample and not an earlier one.
  EXPECT_EQ(run.App().GetShell().State().latestStats.webViewProcessCount,
            static_cast<std::uint32_t>(run.samples));
  run.CompleteWebViews();
  // A copy, because the next report line overwrites the stats in the shell's state.
  const MemoryStats before = run.App().GetShell().State().latestStats;
  run.Runner().AppendReportLine("PROBE");
  const MemoryStats& latest = run.App().GetShell().State().latestStats;
  // A difference of exactly one means that a line takes one sample and no more.
  EXPECT_EQ(latest.webViewProcessCount, before.webViewProcessCount + 1);
  // Two controllers, one for each of the tabs woken by the first tick and completed since.
  const std::string expectedTail = FormatReportLine("PROBE", 2, latest);
  const std::string& report = run.Runner().Report();
  ASSERT_GE(report.size(), expectedTail.size());
  // Only the tail is compared, since the report already begins with the line of the first step.
  EXPECT_EQ(report.substr(report.size() - expectedTail.size()), expectedTail);
}

TEST(ScenarioRunnerTest, E003WakesTwoTabsThenReleasesEveryWebView) {
  ScenarioHarness run("--verify-e003");
  BrowserState& model = run.App().Model();
  const auto ids = run.Ids();

  run.Tick();
  const Tab* youTube = model.FindTab(ids.youTubeTabId);
  const Tab* example = model.FindTab(ids.exampleTabId);
  EXPECT_TRUE(youTube->visible && example->visible) << "both shown at once";
  // Two tabs wake but a single environment is requested: they share it, and both pages follow once
  // it completes.
  EXPECT_EQ(run.engine.PendingEnvironments(), 1u);
  run.CompleteWebViews();
  EXPECT_EQ(run.App().Host().PageCount(), 2u);

  // The order inside the step matters: recorded after the switch, the second line would show 0
  // controllers instead of 2.
  run.Tick();  // records two controllers, then leaves for "Work"
  EXPECT_EQ(model.activeSpaceId, ids.workSpaceId);
  EXPECT_EQ(run.App().Host().PageCount(), 0u);
  EXPECT_EQ(youTube->state, TabState::Unloaded);

  run.Tick();
  run.CompleteWebViews();
  // The third tick has activated the docs tab in the "Work" space, which accounts for the one page
  // below.
  EXPECT_EQ(model.ActiveSpace()->activeTabId, ids.docsTabId);
  EXPECT_EQ(run.App().Host().PageCount(), 1u);

  // Records the one controller and then unloads it. The last tick records the resulting 0 and
  // quits.
  run.Tick();
  EXPECT_EQ(run.App().Host().PageCount(), 0u);
  run.Tick();
  const std::vector<std::string> lines = run.ReportLines();
  ASSERT_EQ(lines.size(), 5u);
  const char* controllers[] = {"controllers=0", "controllers=2", "controllers=0", "controllers=1", "controllers=0"};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The bars on both sides make the number match whole: "controllers=1" alone would also be
    // found in "controllers=10".
    EXPECT_NE(lines[i].find(std::string(" | ") + controllers[i] + " | "), std::string::npos) << lines[i];
  }
  EXPECT_EQ(run.quits, 1);
}

TEST(ScenarioRunnerTest, E004CyclesThemeAndLayoutWithoutCreatingWebContent) {
  ScenarioHarness run("--verify-e004");
  const AppSettings& s = run.App().Settings();
  struct Expected {
    Theme theme;
    TabBarPosition position;
    int sidebarWidth;
    bool sidebarVisible;
    bool endsPeek;
  };
  // Row i is the state after tick i + 1, which is not what that tick recorded: the first tick
  // writes the light theme's line and then turns dark. The 244 in the third row shows that the
  // icon-only width of 56 has been undone.
  const Expected afterTick[] = {
      {Theme::Dark, TabBarPosition::Left, 244, true, false},     // dark
      {Theme::Dark, TabBarPosition::Left, 56, true, false},      // icon-only sidebar
      {Theme::Dark, TabBarPosition::Top, 244, true, false},      // left -> right -> top
      {Theme::Dark, TabBarPosition::Bottom, 244, false, true},   // bottom, hidden
      {Theme::Light, TabBarPosition::Left, 244, true, true},     // restored
  };
  for (const auto& expected : afterTick) {
    // Set again before every tick, so that the check below tells which steps end the peek: the one
    // that hides the sidebar and the one that restores it.
    run.App().GetShell().State().peeking = true;
    // A repaint may arrive through the window or through the runner's callback, so the two
    // counters are added and either one satisfies the check.
    const int invalidations = run.window.invalidations + run.repaints;
    run.Tick();
    SCOPED_TRACE(run.Runner().NextStep());
    EXPECT_EQ(s.theme, expected.theme);
    EXPECT_EQ(run.App().Palette().isDark, expected.theme == Theme::Dark);
    EXPECT_EQ(s.tabBarPosition, expected.position);
    EXPECT_EQ(s.sidebarWidth, expected.sidebarWidth);
    EXPECT_EQ(s.sidebarVisible, expected.sidebarVisible);
    EXPECT_GT(run.window.invalidations + run.repaints, invalidations) << "the chrome repaints";
    EXPECT_EQ(run.App().GetShell().State().peeking, !expected.endsPeek);
  }
  EXPECT_EQ(run.quits, 1);
  EXPECT_TRUE(run.engine.views.empty());
  EXPECT_EQ(run.engine.PendingEnvironments(), 0u);
  for (const auto& line : run.ReportLines()) {
    // With a start position of 0, rfind() can match at the very beginning only, which makes this a
    // prefix test. The folder line carries no controller count and is skipped.
    if (line.rfind("folder_temp_open=", 0) != 0) {
      EXPECT_NE(line.find(" | controllers=0 | "), std::string::npos) << line;
    }
  }
}

// A folder counts as open when either flag is set, so the toggle closes it in both of those cases
// and opens it when neither is set.
TEST(ScenarioRunnerTest, E004FolderLineTellsWhetherTheToggleLeftTheFolderOpen) {
  struct Row {
    const char* name;
    bool expanded, expandedPinned;
    const char* line;
  } rows[] = {
      {"closed folder opens", false, false, "folder_temp_open=true"},
      {"open folder closes", true, false, "folder_temp_open=false"},
      {"folder kept open is closed", false, true, "folder_temp_open=false"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScenarioHarness run("--verify-e004");
    // The flags are changed in the live model before the first tick, so the toggle meets the state
    // of the row. The id check below guards against another folder having moved to the front.
    Folder& reading = run.App().Model().FindSpace(run.Ids().personalSpaceId)->folders.at(0);
    ASSERT_EQ(reading.id, run.Ids().readingFolderId);
    reading.expanded = row.expanded;
    reading.expandedPinned = row.expandedPinned;
    run.RunToEnd([&run] { run.CompleteWebViews(); });
    const auto lines = run.ReportLines();
    ASSERT_EQ(lines.size(), 7u);
    // Index 5 is the sixth of the seven lines, between the hidden and the restored measurements.
    EXPECT_EQ(lines[5], row.line);
  }
}

TEST(ScenarioRunnerTest, E005SplitsThreeTabsTurnsTheSplitAndLeavesTheSpace) {
  ScenarioHarness run("--verify-e005");
  BrowserState& model = run.App().Model();
  const Space& personal = *model.FindSpace(run.Ids().personalSpaceId);
  // The expected split order: the space's first two tabs, then the example tab. The stacking check
  // further down walks the panes in this same order.
  const std::vector<TabId> panes = {personal.tabs[0].id, personal.tabs[1].id, run.Ids().exampleTabId};

  run.Tick();
  run.CompleteWebViews();
  // Fatal, because the lines below dereference the split.
  ASSERT_TRUE(personal.split);
  EXPECT_EQ(personal.split->tabIds, panes);
  EXPECT_EQ(personal.split->orientation, SplitOrientation::Horizontal);
  EXPECT_EQ(run.App().Host().PageCount(), 3u);

  run.Tick();
  EXPECT_EQ(personal.split->orientation, SplitOrientation::Vertical);
  // Turned, the panes are stacked in split order across the whole width.
  std::vector<Rect> placed;
  for (TabId pane : panes) {
    const std::optional<Rect> bounds = run.App().Host().ShownBoundsOf(pane);
    // A page that is not shown has no bounds, so this also proves that the three panes are on
    // screen together.
    ASSERT_TRUE(bounds.has_value());
    placed.push_back(*bounds);
  }
  for (std::size_t i = 1; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].left, placed[0].left);
    EXPECT_EQ(placed[i].right, placed[0].right);
    // Strictly greater: a pane must leave a gap below the one before it, and panes that touch or
    // overlap fail.
    EXPECT_GT(placed[i].top, placed[i - 1].bottom);
  }

  run.Tick();
  EXPECT_EQ(model.activeSpaceId, run.Ids().workSpaceId);
  // Leaving the space releases the three web views of its split, and the space now active has no
  // split of its own.
  EXPECT_EQ(run.App().Host().PageCount(), 0u);
  EXPECT_EQ(model.ActiveSplit(), nullptr);
  run.Tick();
  EXPECT_EQ(run.quits, 1);
}

TEST(ScenarioRunnerTest, E005WithTwoTabsOrFewerJoinsNothing) {
  ScenarioHarness run("--verify-e005");
  Space& personal = *run.App().Model().FindSpace(run.Ids().personalSpaceId);
  // Cuts the space down to its first two tabs before any step has run.
  personal.tabs.resize(2);
  run.RunToEnd([&run] { run.CompleteWebViews(); });
  EXPECT_FALSE(personal.split);
  // Without a split no web view is made at all, yet the run still goes through its steps and
  // writes all four lines.
  EXPECT_TRUE(run.engine.views.empty());
  EXPECT_EQ(run.Labels().size(), 4u);
}

TEST(ScenarioRunnerTest, E006LoadsThePrivateTabInPrivateAndUnloadsIt) {
  ScenarioHarness run("--verify-e006");
  // The id is there before the first tick, so the tab is set up at launch and not by a step.
  const TabId tab = run.App().GetShell().State().privateScenarioTabId;
  ASSERT_NE(tab, 0u);
  run.Tick();
  run.CompleteWebViews();
  EXPECT_EQ(run.App().Model().FindTab(tab)->state, TabState::Loaded);
  ASSERT_EQ(run.engine.views.size(), 1u);
  // The fake numbers its views from 1, so this is the one view counted above.
  EXPECT_TRUE(run.engine.View(1).inPrivate);
  run.Tick();
  EXPECT_EQ(run.App().Model().FindTab(tab)->state, TabState::Unloaded);
  EXPECT_TRUE(run.engine.View(1).closed);
  run.Tick();
  const auto lines = run.ReportLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[1].find(" | controllers=1 | "), std::string::npos);
  EXPECT_NE(lines[2].find(" | controllers=0 | "), std::string::npos);
}

TEST(ScenarioRunnerTest, BenchmarkOpensTheTwentyTabsOneAfterAnotherThenUnloadsThem) {
  ScenarioHarness run("--benchmark-v1");
  const std::vector<TabId> tabs = run.App().GetShell().State().benchmarkTabIds;
  ASSERT_EQ(tabs.size(), 20u);
  BrowserState& model = run.App().Model();
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    run.Tick();
    // The first tab takes two ticks and the other 19 take one, 21 in all. The second tick leaves
    // tab 1 active, so the checks below hold for i = 0 as well.
    if (i == 0) {  // the second step only records, once the first tab's web view exists
      run.CompleteWebViews();
      run.Tick();
    }
    run.CompleteWebViews();
    EXPECT_EQ(model.ActiveSpace()->activeTabId, tabs[i]) << "after tab " << i + 1;
    EXPECT_EQ(run.App().Host().PageCount(), i + 1) << "hidden tabs keep their web views";
  }
  EXPECT_EQ(run.engine.views.size(), 20u);
  // The two lines come from the first two ticks; the 19 openings after them add none.
  EXPECT_EQ(run.Labels().size(), 2u) << "nothing is recorded while the tabs open";
  // Records the 20 controllers before it unloads them. The next tick then records 0 and quits.
  run.Tick();
  EXPECT_EQ(run.App().Host().PageCount(), 0u);
  for (const auto& tab : model.ActiveSpace()->tabs) EXPECT_EQ(tab.state, TabState::Unloaded);
  run.Tick();
  const auto lines = run.ReportLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_NE(lines[2].find(" | controllers=20 | "), std::string::npos);
  EXPECT_NE(lines[3].find(" | controllers=0 | "), std::string::npos);
}

TEST(ScenarioRunnerTest, ReportReplacesAnExistingFileAndAMissingFolderStillQuits) {
  {
    ScenarioHarness run("--verify-e006");
    {
      // The old content is longer than the new three-line report, so leftover bytes would show if
      // the file were overwritten without being cut. The block closes the stream, and so flushes
      // it, before the run starts.
      std::ofstream old(run.Options().reportPath, std::ios::binary);
      old << std::string(4096, 'x') << "\nold line\n";
    }
    run.RunToEnd([&run] { run.CompleteWebViews(); });
    EXPECT_EQ(run.ReportFile(), run.Runner().Report());
  }
  {
    ScenarioHarness run("--verify-e006");
    fs::remove_all(run.Dir());  // the report's folder is gone
    test::LogLines log;
    run.RunToEnd([&run] { run.CompleteWebViews(); });
    EXPECT_FALSE(fs::exists(run.Options().reportPath));
    // A single entry for the whole run: a failed write is logged once and not repeated for every
    // step.
    EXPECT_EQ(log.lines, std::vector<std::string>{"zelm: cannot write the scenario report " + run.Options().reportPath +
                                                  ": " + std::strerror(ENOENT)});
    // The report in memory stays complete even though it could not be written.
    EXPECT_EQ(run.Labels().size(), 3u);
  }
}

TEST(ScenarioRunnerTest, WriteReportFileReportsFailure) {
  test::TempFolder folder;
  const std::string& dir = folder.Path();
  EXPECT_TRUE(WriteReportFile(dir + "/r.txt", "a\n"));
  // An empty text is a valid report: it cuts the file from the 2 bytes written above to 0.
  EXPECT_TRUE(WriteReportFile(dir + "/r.txt", ""));
  EXPECT_EQ(fs::file_size(dir + "/r.txt"), 0u);
  EXPECT_EQ(WriteReportFile(dir + "/missing/r.txt", "a\n").error, ENOENT);
  EXPECT_EQ(WriteReportFile(dir + "/r.txt/r.txt", "a\n").error, ENOTDIR) << "a file is not a folder";
  // EINVAL is expected here, not the EISDIR that a POSIX open() gives when asked to write to a
  // directory.
  EXPECT_EQ(WriteReportFile(dir, "a\n").error, EINVAL) << "a folder is not a file";
  // A link planted at the report's name is not written through.
  {
    std::ofstream(dir + "/victim") << "keep";
  }
  fs::create_symlink(dir + "/victim", dir + "/linked.txt");
  // ELOOP is what POSIX open() reports for a symbolic link under O_NOFOLLOW. The target must keep
  // its 4 bytes, "keep".
  EXPECT_EQ(WriteReportFile(dir + "/linked.txt", "a\n").error, ELOOP);
  EXPECT_EQ(fs::file_size(dir + "/victim"), 4u);
}

TEST(ScenarioRunnerTest, AStepWaitsForWebViewsStillBeingMadeOrLoadedWithinABound) {
  {
    // The private tab's web view completes only after two polls.
    ScenarioHarness run("--verify-e006");
    run.Tick();  // 1_PRIVATE_IDLE, the tab is woken
    ASSERT_GT(run.engine.PendingEnvironments() + run.engine.PendingPages(), 0);
    // This tick and the next find the web view unfinished, so they record nothing and ask for
    // kSettlePollMs. The fourth tick records and asks for the scenario's own 2500, which gives the
    // delays checked below.
    run.Tick();
    run.Tick();
    EXPECT_EQ(run.Labels(), std::vector<std::string>{"1_PRIVATE_IDLE"}) << "measured before the web view existed";
    run.CompleteWebViews();
    run.Tick();
    ASSERT_EQ(run.Labels().size(), 2u);
    EXPECT_NE(run.ReportLines()[1].find(" | controllers=1 | "), std::string::npos) << run.ReportLines()[1];
    EXPECT_EQ(run.delays, (std::vector<int>{4000, kSettlePollMs, kSettlePollMs, 2500}));
  }
  {
    // The private tab's page is made but has not begun its load when its
    // time is up, then is loading: the "loaded" line waits for the load's end.
    ScenarioHarness run("--verify-e006");
    run.Tick();
    // Stops short of the load, so the next tick sees a page that exists but has not begun loading
    // and has to poll.
    run.MakeWebViews();
    run.Tick();
    fake::FakeView& page = run.engine.View(1);
    // Now the load is under way at 30 percent, which makes the third tick poll too. The event with
    // `false` ends it and lets the fourth tick record.
    page.FireLoadProgress(true, 30);
    run.Tick();
    EXPECT_EQ(run.Labels(), std::vector<std::string>{"1_PRIVATE_IDLE"}) << "measured while the page was loading";
    page.FireLoadProgress(false, 100);
    run.Tick();
    EXPECT_EQ(run.Labels(), (std::vector<std::string>{"1_PRIVATE_IDLE", "2_PRIVATE_TAB_LOADED"}));
    EXPECT_EQ(run.delays, (std::vector<int>{4000, kSettlePollMs, kSettlePollMs, 2500}));
  }
  {
    // A web view that never comes delays the step by the bound, no more.
    ScenarioHarness run("--verify-e006");
    // Nothing completes the web views between ticks, so the wait can end only by reaching its
    // bound.
    run.RunToEnd();
    EXPECT_EQ(run.Labels().size(), 3u);
    int longestWait = 0;
    for (int polls = 0; int delay : run.delays) {
      // Counts polls in a row, and any other delay starts again from 0: 4000, poll, poll, 2500
      // gives a longest wait of 2.
      polls = delay == kSettlePollMs ? polls + 1 : 0;
      longestWait = std::max(longestWait, polls);
    }
    // The wait must use its bound in full: fewer polls would mean giving up early, more would mean
    // overrunning it.
    EXPECT_EQ(longestWait, kMaxSettleMs / kSettlePollMs);
  }
}

}  // namespace
}  // namespace zelm
