// The shared environment, controller creation and its races, the pane
// layout, navigation and shutdown of WebViewHost, over the fake engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "web/page_scripts.h"
#include "web_test_support.h"

namespace zelm {
namespace {

using webtest::HostFixture;
using Strings = std::vector<std::string>;

// --- Environment --------------------------------------------------------------

TEST(WebHostEnvironment, TwoEarlyWakesShareOneCreationAndKeepWakeOrder) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  const TabId b = f.AddTab(u"https://b.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.host.WakeTab(b, u"https://b.example/");

  EXPECT_EQ(f.engine.LogOf("create-environment").size(), 1u);
  EXPECT_EQ(f.statuses, Strings{"Initializing shared WebView2 environment..."});
  EXPECT_TRUE(f.host.environmentPending);
  EXPECT_EQ(f.engine.PendingControllers(), 0u);

  f.engine.CompleteEnvironment();
  EXPECT_FALSE(f.host.environmentPending);
  ASSERT_EQ(f.engine.PendingControllers(), 2u);
  f.engine.CompleteController();
  f.engine.CompleteController();
  EXPECT_EQ(f.engine.View(1).navigations, std::vector<std::u16string>{u"https://a.example/"});
  EXPECT_EQ(f.engine.View(2).navigations, std::vector<std::u16string>{u"https://b.example/"});
  EXPECT_EQ(f.host.entries.size(), 2u);
  EXPECT_EQ(f.engine.environmentFolders, Strings{"/nonexistent/zelm_userdata"});
}

TEST(WebHostEnvironment, BrowserArgumentsOnlyInUltraLightMode) {
  for (const bool ultraLight : {true, false}) {
    HostFixture f(ultraLight);
    f.host.WakeTab(f.AddTab(u"https://a.example/"), u"https://a.example/");
    ASSERT_EQ(f.engine.environmentRequests.size(), 1u);
    const auto& options = f.engine.environmentRequests[0];
    EXPECT_EQ(options.has_value(), ultraLight);
    if (options) {
      EXPECT_EQ(options->additionalBrowserArguments, kUltraLightBrowserArguments);
    }
  }
}

TEST(WebHostEnvironment, FailedCreationDropsWaitingWakesAndLetsALaterWakeRetry) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.engine.CompleteEnvironment(false);

  EXPECT_EQ(f.statuses.back(), "Failed to create WebView2 environment");
  EXPECT_FALSE(f.host.environmentPending);
  EXPECT_EQ(f.engine.PendingControllers(), 0u);
  EXPECT_TRUE(f.host.pendingContinuations.empty());

  f.host.WakeTab(a, u"https://a.example/");
  EXPECT_EQ(f.engine.LogOf("create-environment").size(), 2u);
  f.engine.CompleteEnvironment();
  EXPECT_EQ(f.engine.PendingControllers(), 1u);
}

TEST(WebHostEnvironment, CreationThatFailsAtOnceIsReportedAndRetried) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.engine.failCreateEnvironmentAtOnce = true;
  f.host.WakeTab(a, u"https://a.example/");

  EXPECT_EQ(f.statuses, (Strings{"Initializing shared WebView2 environment...",
                                 "Failed to create WebView2 environment"}));
  EXPECT_FALSE(f.host.environmentPending);
  EXPECT_TRUE(f.host.pendingContinuations.empty());

  f.engine.failCreateEnvironmentAtOnce = false;
  f.host.WakeTab(a, u"https://a.example/");
  ASSERT_EQ(f.engine.PendingEnvironments(), 1u);
  f.engine.CompleteEnvironment();
  EXPECT_EQ(f.engine.PendingControllers(), 1u);
}

// --- Controllers --------------------------------------------------------------

TEST(WebHostController, WakeWhileCreationIsUnderWayDoesNothing) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");  // still waiting for the environment
  f.engine.CompleteEnvironment();
  f.host.WakeTab(a, u"https://a.example/");  // waiting for the controller
  EXPECT_EQ(f.engine.PendingControllers(), 1u);
  EXPECT_EQ(f.statuses.size(), 1u);  // only the initialisation text
}

TEST(WebHostController, FailedControllerIsReportedAndTheTabCanBeWokenAgain) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.engine.CompleteEnvironment();
  f.engine.CompleteController(false);

  EXPECT_EQ(f.statuses.back(), "Failed to create WebView2 controller");
  EXPECT_TRUE(f.host.entries.empty());
  EXPECT_TRUE(f.host.creating.empty());
  EXPECT_EQ(f.model.FindTab(a)->state, TabState::Loaded);

  f.host.WakeTab(a, u"https://a.example/");
  EXPECT_EQ(f.engine.PendingControllers(), 1u);
}

TEST(WebHostController, ControllerFinishingAfterUnloadIsClosedAtOnce) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.engine.CompleteEnvironment();
  f.Apply(f.model.UnloadSpaceTabs());
  fake::FakeView* late = f.engine.CompleteController();

  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->closed);
  EXPECT_TRUE(late->released);
  EXPECT_TRUE(late->navigations.empty());
  EXPECT_FALSE(late->HasHandlers());
  EXPECT_TRUE(f.host.entries.empty());
}

TEST(WebHostController, UnloadAndWakeDuringCreationKeepOnlyTheNewerController) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.engine.CompleteEnvironment();
  f.host.UnloadTab(a);
  f.host.WakeTab(a, u"https://a.example/");
  ASSERT_EQ(f.engine.PendingControllers(), 2u);

  fake::FakeView* older = f.engine.CompleteController();
  fake::FakeView* newer = f.engine.CompleteController();
  EXPECT_TRUE(older->closed);
  EXPECT_TRUE(older->navigations.empty());
  EXPECT_FALSE(newer->closed);
  EXPECT_EQ(newer->navigations.size(), 1u);
  ASSERT_EQ(f.host.entries.size(), 1u);
  EXPECT_EQ(f.host.entries.at(a).webView, newer);
}

TEST(WebHostController, WakeUnloadedWhileWaitingForTheEnvironmentCreatesNothing) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.Apply(f.model.UnloadSpaceTabs());
  f.engine.CompleteEnvironment();
  EXPECT_EQ(f.engine.PendingControllers(), 0u);
}

TEST(WebHostController, TabHiddenDuringCreationStaysHidden) {
  HostFixture f;
  const TabId a = f.OpenTab(u"https://a.example/");
  const TabId b = f.AddTab(u"https://b.example/");
  f.Activate(b);  // b's controller is requested
  f.Activate(a);  // and the user goes back before it arrives
  fake::FakeView* late = f.engine.CompleteController();

  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->visible, false);
  EXPECT_FALSE(late->bounds.has_value());
  EXPECT_EQ(late->navigations.size(), 1u);  // still loads: the tab is Loaded
  EXPECT_EQ(f.ViewOf(a).bounds, (Rect{0, 0, 1000, 600}));
}

TEST(WebHostController, PrivateWindowUsesInPrivateControllersWhenOffered) {
  struct Row {
    bool isPrivate;
    bool offered;
    bool expectInPrivate;
  };
  for (const Row row : {Row{true, true, true}, Row{true, false, false}, Row{false, true, false}}) {
    HostFixture f(false, row.isPrivate);
    f.engine.capabilities.inPrivate = row.offered;
    f.OpenTab(u"https://a.example/");
    ASSERT_EQ(f.engine.views.size(), 1u);
    EXPECT_EQ(f.engine.View(1).inPrivate, row.expectInPrivate)
        << "private " << row.isPrivate << " offered " << row.offered;
  }
}

TEST(WebHostController, UltraLightRewritesTheFirstPageOfAWatchTab) {
  HostFixture f(true);
  const TabId a = f.OpenTab(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42");
  EXPECT_EQ(f.ViewOf(a).navigations, std::vector<std::u16string>{
      u"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ?autoplay=1&rel=0&modestbranding=1"});
  EXPECT_EQ(f.host.entries.at(a).url, f.ViewOf(a).navigations[0]);
}

// --- Configuration --------------------------------------------------------------

TEST(WebHostConfigure, NewWebViewIsSetUpInOrderBeforeItsFirstNavigation) {
  struct Row {
    const char* name;
    bool ultraLight;
    bool isPrivate;
    Strings expected;
  };
  const Strings head{"#1 bounds=0,0,1000,600", "#1 visible=1", "#1 scheme=light", "#1 filter=*",
                     "#1 on-request"};
  const Strings ultra{"#1 memory=low", "#1 document-script(isolated)"};
  const Strings vault{"#1 document-script(isolated)", "#1 on-message"};
  const Strings tail{"#1 on-navigation-completed", "#1 on-progress", "#1 on-title", "#1 on-source",
                     "#1 navigate=https://a.example/"};
  auto join = [](std::initializer_list<Strings> parts) {
    Strings out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Row rows[] = {
      {"normal", false, false, join({head, vault, tail})},
      {"ultra-light", true, false, join({head, ultra, vault, tail})},
      {"private", false, true, join({head, tail})},
      {"private ultra-light", true, true, join({head, ultra, tail})},
  };
  for (const Row& row : rows) {
    HostFixture f(row.ultraLight, row.isPrivate);
    f.OpenTab(u"https://a.example/");
    Strings log = f.engine.LogOf("#1 ");
    log.erase(log.begin());  // the creation request
    EXPECT_EQ(log, row.expected) << row.name;

    const fake::FakeView& view = f.engine.View(1);
    EXPECT_EQ(view.devTools, false) << row.name;
    EXPECT_EQ(view.statusBar, false) << row.name;
    EXPECT_EQ(view.contextMenus, true) << row.name;
    std::vector<std::u16string> scripts;
    for (const auto& s : view.documentScripts) scripts.push_back(s.text);
    std::vector<std::u16string> expectedScripts;
    if (row.ultraLight) expectedScripts.emplace_back(kCleanupScript);
    if (!row.isPrivate) expectedScripts.emplace_back(kVaultScript);
    EXPECT_EQ(scripts, expectedScripts) << row.name;
  }
}

TEST(WebHostConfigure, MissingCapabilitiesSkipTheirStepsOnly) {
  HostFixture f(true);
  f.engine.capabilities.settings = false;
  f.engine.capabilities.profile = false;
  f.engine.capabilities.memoryTarget = false;
  const TabId a = f.OpenTab(u"https://a.example/");
  const fake::FakeView& view = f.ViewOf(a);
  EXPECT_FALSE(view.devTools.has_value());
  EXPECT_FALSE(view.colorScheme.has_value());
  EXPECT_TRUE(view.memoryTargets.empty());
  EXPECT_EQ(view.documentScripts.size(), 2u);
  EXPECT_EQ(view.navigations.size(), 1u);
}

TEST(WebHostConfigure, ControllerWithoutWebViewIsKeptButNotConfigured) {
  HostFixture f;
  f.engine.capabilities.coreWebView = false;
  const TabId a = f.OpenTab(u"https://a.example/");
  ASSERT_TRUE(f.host.entries.contains(a));
  EXPECT_EQ(f.host.entries.at(a).webView, nullptr);
  EXPECT_EQ(f.engine.View(1).visible, true);
  EXPECT_TRUE(f.engine.View(1).navigations.empty());
  f.host.NavigateTab(a, u"https://b.example/");  // no web view: treated as a wake of the entry
  EXPECT_EQ(f.statuses.back(), "Resumed tab " + std::to_string(a));
}

TEST(WebHostConfigure, ThemeReachesNewAndExistingWebViews) {
  HostFixture f;
  f.host.SetDarkTheme(true);
  const TabId a = f.OpenTab(u"https://a.example/");
  EXPECT_EQ(f.ViewOf(a).colorScheme, PreferredColorScheme::Dark);
  f.host.SetDarkTheme(false);
  EXPECT_EQ(f.ViewOf(a).colorScheme, PreferredColorScheme::Light);
}

TEST(WebHostConfigure, BlockedRequestsGetAnEmptyResponseAndAreCounted) {
  struct Row {
    const char* name;
    bool enabled;
    bool ultraLight;
    bool responses;
    std::optional<std::u16string> uri;
    bool blocked;
  };
  const Row rows[] = {
      {"ad host", true, false, true, u"https://securepubads.g.doubleclick.net/gpt.js", true},
      {"top-level page of an ad host", true, false, true, u"https://doubleclick.net/", true},
      {"ordinary request", true, true, true, u"https://a.example/app.js", false},
      {"address unreadable", true, true, true, std::nullopt, false},
      {"response cannot be made", true, false, false, u"https://doubleclick.net/", false},
      {"blocker and ultra-light off", false, false, true, u"https://doubleclick.net/", false},
      {"telemetry with the blocker off", false, true, true, u"https://www.youtube.com/api/stats/qoe",
       true},
  };
  for (const Row& row : rows) {
    HostFixture f;
    const TabId a = f.OpenTab(u"https://a.example/");
    f.host.adBlocker.enabled = row.enabled;
    f.host.ultraLightMode = row.ultraLight;
    f.engine.capabilities.responses = row.responses;
    const std::optional<WebResourceResponse> response = f.ViewOf(a).FireRequest(row.uri);
    EXPECT_EQ(response.has_value(), row.blocked) << row.name;
    EXPECT_EQ(f.host.blockedCount, row.blocked ? 1u : 0u) << row.name;
    if (response) {
      EXPECT_EQ(response->statusCode, 204) << row.name;
      EXPECT_EQ(response->reasonPhrase, u"No Content") << row.name;
      EXPECT_EQ(response->headers, u"") << row.name;
    }
  }
}

// --- Layout -------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  Rect content;
  std::int32_t orientation;
  std::vector<Rect> panes;
};

TEST(WebHostLayout, SplitPanesShareTheContentWithTenPixelGaps) {
  const LayoutCase cases[] = {
      {"three side by side in 1000", {0, 0, 1000, 600}, 0,
       {{0, 0, 326, 600}, {336, 0, 662, 600}, {672, 0, 1000, 600}}},
      {"rounding loss goes to the last pane", {0, 0, 1001, 600}, 0,
       {{0, 0, 327, 600}, {337, 0, 664, 600}, {674, 0, 1001, 600}}},
      {"offset content", {50, 20, 1050, 620}, 0,
       {{50, 20, 376, 620}, {386, 20, 712, 620}, {722, 20, 1050, 620}}},
      {"stacked", {0, 0, 1000, 600}, 1,
       {{0, 0, 1000, 193}, {0, 203, 1000, 396}, {0, 406, 1000, 600}}},
      {"the whole int range does not overflow", {INT32_MIN, 0, INT32_MAX, 600}, 0,
       {{INT32_MIN, 0, -715827890, 600}, {-715827880, 0, 715827878, 600}, {715827888, 0, INT32_MAX, 600}}},
  };
  for (const LayoutCase& c : cases) {
    HostFixture f;
    const TabId a = f.AddTab(u"https://a.example/");
    const TabId b = f.AddTab(u"https://b.example/");
    const TabId d = f.AddTab(u"https://c.example/");
    f.ShowSplit({a, b, d});
    f.CompleteAll();
    f.host.contentRect = c.content;
    f.host.splitOrientation = c.orientation;
    f.host.LayoutWebViews();
    EXPECT_EQ(f.ViewOf(a).bounds, c.panes[0]) << c.name;
    EXPECT_EQ(f.ViewOf(b).bounds, c.panes[1]) << c.name;
    EXPECT_EQ(f.ViewOf(d).bounds, c.panes[2]) << c.name;
  }
}

TEST(WebHostLayout, SplitWithoutEntriesFallsBackToTheVisibleWebViews) {
  HostFixture f;
  const TabId a = f.OpenTab(u"https://a.example/");
  f.host.splitTabs = {a + 100, a + 101};  // panes whose web views do not exist yet
  f.host.contentRect = {5, 6, 700, 500};
  f.host.LayoutWebViews();
  EXPECT_EQ(f.ViewOf(a).bounds, (Rect{5, 6, 700, 500}));
}

TEST(WebHostLayout, OrientationFlipReachesTheHostThroughSync) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  const TabId b = f.AddTab(u"https://b.example/");
  f.ShowSplit({a, b});
  f.CompleteAll();
  EXPECT_EQ(f.host.splitTabs, (std::vector<TabId>{a, b}));
  EXPECT_EQ(f.ViewOf(b).bounds, (Rect{505, 0, 1000, 600}));

  ASSERT_TRUE(f.model.ToggleSplitOrientation());
  f.host.SyncSplitToHost();
  EXPECT_EQ(f.host.splitOrientation, 1);
  EXPECT_EQ(f.ViewOf(b).bounds, (Rect{0, 305, 1000, 600}));

  f.Apply(f.model.UndoSplit(f.now));
  EXPECT_TRUE(f.host.splitTabs.empty());
  EXPECT_EQ(f.host.splitOrientation, 0);
}

// --- Navigation and shutdown ----------------------------------------------------

TEST(WebHostNavigation, NavigateUsesTheWebViewOrWakesTheTab) {
  HostFixture f(true);
  const TabId a = f.OpenTab(u"https://a.example/");
  f.host.NavigateTab(a, u"https://youtube.com/watch?v=abcdefgh");
  const std::u16string embed =
      u"https://www.youtube-nocookie.com/embed/abcdefgh?autoplay=1&rel=0&modestbranding=1";
  EXPECT_EQ(f.ViewOf(a).navigations.back(), embed);
  EXPECT_EQ(f.host.entries.at(a).url, embed);

  const TabId b = f.AddTab(u"https://b.example/");
  f.host.NavigateTab(b, u"https://c.example/");
  f.CompleteAll();
  EXPECT_EQ(f.ViewOf(b).navigations, std::vector<std::u16string>{u"https://c.example/"});
}

TEST(WebHostNavigation, HistoryMovesOnlyWhereTheWebViewCan) {
  HostFixture f;
  const TabId a = f.OpenTab(u"https://a.example/");
  fake::FakeView& view = f.ViewOf(a);
  f.host.GoBack(a);
  f.host.GoForward(a);
  EXPECT_EQ(view.backs + view.forwards, 0);
  view.canGoBack = view.canGoForward = true;
  f.host.GoBack(a);
  f.host.GoForward(a);
  f.host.Reload(a);
  f.host.GoBack(a + 50);  // no such web view
  EXPECT_EQ(view.backs, 1);
  EXPECT_EQ(view.forwards, 1);
  EXPECT_EQ(view.reloads, 1);
}

TEST(WebHostShutdown, ClosesEverythingAndDropsPendingWork) {
  HostFixture f;
  f.OpenTab(u"https://a.example/");
  const TabId b = f.AddTab(u"https://b.example/");
  f.host.WakeTab(b, u"https://b.example/");  // in flight
  f.host.Shutdown();

  EXPECT_TRUE(f.engine.View(1).closed);
  EXPECT_TRUE(f.engine.View(1).released);
  EXPECT_TRUE(f.host.entries.empty());
  EXPECT_TRUE(f.host.creating.empty());
  EXPECT_EQ(f.host.environment, nullptr);
  fake::FakeView* late = f.engine.CompleteController();
  EXPECT_TRUE(late->closed);
  EXPECT_TRUE(f.host.entries.empty());
}

TEST(WebHostAdBlocker, ReadsTheUserBlockListFromTheDataFolder) {
  const auto folder = std::filesystem::temp_directory_path() / "zelm_web_host_init";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "adblock_custom.txt") << "! mine\n||tracker.example^\n";
  fake::FakeEngine engine;
  BrowserState model;
  WebViewHost host(engine, model);
  host.adBlocker.LoadInBackground(folder.string() + "/", {}, 0);
  host.adBlocker.WaitForLists();  // the lists load on another thread
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(host.adBlocker.ShouldBlock(u"https://cdn.tracker.example/p.js", false));
}

}  // namespace
}  // namespace zelm
