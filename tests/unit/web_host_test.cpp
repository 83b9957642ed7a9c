// The shared environment, controller creation and its races, the pane
// layout, navigation and shutdown of WebViewHost, over the fake engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "temp_folder_support.h"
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
  EXPECT_EQ(f.statuses, Strings{"Initializing shared QtWebEngine environment..."});
  EXPECT_TRUE(f.host.PagesPending());
  EXPECT_EQ(f.engine.PendingPages(), 0u);

  f.engine.CompleteEnvironment();
  EXPECT_TRUE(f.host.PagesPending()) << "the pages are still on their way";
  ASSERT_EQ(f.engine.PendingPages(), 2u);
  f.engine.CompletePage();
  f.engine.CompletePage();
  EXPECT_FALSE(f.host.PagesPending());
  EXPECT_EQ(f.engine.View(1).navigations, std::vector<std::u16string>{u"https://a.example/"});
  EXPECT_EQ(f.engine.View(2).navigations, std::vector<std::u16string>{u"https://b.example/"});
  EXPECT_EQ(f.host.PageCount(), 2u);
  EXPECT_EQ(f.engine.environmentFolders, Strings{"/nonexistent/zelm_userdata"});
}

TEST(WebHostEnvironment, BrowserArgumentsFollowTheMode) {
  for (const bool ultraLight : {true, false}) {
    HostFixture f(ultraLight);
    f.host.WakeTab(f.AddTab(u"https://a.example/"), u"https://a.example/");
    ASSERT_EQ(f.engine.environmentRequests.size(), 1u);
    const auto& options = f.engine.environmentRequests[0];
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->additionalBrowserArguments, ultraLight ? kUltraLightBrowserArguments : kNormalBrowserArguments);
  }
}

TEST(WebHostEnvironment, FailedCreationDropsWaitingWakesAndLetsALaterWakeRetry) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.engine.CompleteEnvironment(false);

  EXPECT_EQ(f.statuses.back(), "Failed to create QtWebEngine environment");
  EXPECT_FALSE(f.host.PagesPending()) << "the waiting wakes were dropped";
  EXPECT_EQ(f.engine.PendingPages(), 0u);

  f.host.WakeTab(a, u"https://a.example/");
  EXPECT_EQ(f.engine.LogOf("create-environment").size(), 2u);
  f.engine.CompleteEnvironment();
  EXPECT_EQ(f.engine.PendingPages(), 1u);
}

TEST(WebHostEnvironment, CreationThatFailsAtOnceIsReportedAndRetried) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.engine.failCreateEnvironmentAtOnce = true;
  f.host.WakeTab(a, u"https://a.example/");

  EXPECT_EQ(f.statuses,
            (Strings{"Initializing shared QtWebEngine environment...", "Failed to create QtWebEngine environment"}));
  EXPECT_FALSE(f.host.PagesPending()) << "the waiting wake was dropped";

  f.engine.failCreateEnvironmentAtOnce = false;
  f.host.WakeTab(a, u"https://a.example/");
  ASSERT_EQ(f.engine.PendingEnvironments(), 1u);
  f.engine.CompleteEnvironment();
  EXPECT_EQ(f.engine.PendingPages(), 1u);
}

// --- Controllers --------------------------------------------------------------

TEST(WebHostController, WakeWhileCreationIsUnderWayDoesNothing) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");  // still waiting for the environment
  f.engine.CompleteEnvironment();
  f.host.WakeTab(a, u"https://a.example/");  // waiting for the controller
  EXPECT_EQ(f.engine.PendingPages(), 1u);
  EXPECT_EQ(f.statuses.size(), 1u);  // only the initialisation text
}

TEST(WebHostController, FailedControllerIsReportedAndTheTabCanBeWokenAgain) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.engine.CompleteEnvironment();
  f.engine.CompletePage(false);

  EXPECT_EQ(f.statuses.back(), "Failed to create QtWebEngine page");
  EXPECT_EQ(f.host.PageCount(), 0u);
  EXPECT_FALSE(f.host.PagesPending());
  EXPECT_EQ(f.model.FindTab(a)->state, TabState::Loaded);

  f.host.WakeTab(a, u"https://a.example/");
  EXPECT_EQ(f.engine.PendingPages(), 1u);
}

TEST(WebHostController, ControllerFinishingAfterUnloadIsClosedAtOnce) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.engine.CompleteEnvironment();
  f.Apply(f.model.UnloadSpaceTabs());
  fake::FakeView* late = f.engine.CompletePage();

  ASSERT_NE(late, nullptr);
  EXPECT_TRUE(late->closed);
  EXPECT_TRUE(late->released);
  EXPECT_TRUE(late->navigations.empty());
  EXPECT_FALSE(late->HasHandlers());
  EXPECT_EQ(f.host.PageCount(), 0u);
}

TEST(WebHostController, UnloadAndWakeDuringCreationKeepOnlyTheNewerController) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.host.WakeTab(a, u"https://a.example/");
  f.engine.CompleteEnvironment();
  f.host.UnloadTab(a);
  f.host.WakeTab(a, u"https://a.example/");
  ASSERT_EQ(f.engine.PendingPages(), 2u);

  fake::FakeView* older = f.engine.CompletePage();
  fake::FakeView* newer = f.engine.CompletePage();
  EXPECT_TRUE(older->closed);
  EXPECT_TRUE(older->navigations.empty());
  EXPECT_FALSE(newer->closed);
  EXPECT_EQ(newer->navigations.size(), 1u);
  ASSERT_EQ(f.host.PageCount(), 1u);
  EXPECT_EQ(&f.ViewOf(a), newer);
}

TEST(WebHostController, WakeUnloadedWhileWaitingForTheEnvironmentCreatesNothing) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.Apply(f.model.UnloadSpaceTabs());
  f.engine.CompleteEnvironment();
  EXPECT_EQ(f.engine.PendingPages(), 0u);
}

TEST(WebHostController, TabHiddenDuringCreationStaysHidden) {
  HostFixture f;
  const TabId a = f.OpenTab(u"https://a.example/");
  const TabId b = f.AddTab(u"https://b.example/");
  f.Activate(b);  // b's controller is requested
  f.Activate(a);  // and the user goes back before it arrives
  fake::FakeView* late = f.engine.CompletePage();

  ASSERT_NE(late, nullptr);
  EXPECT_EQ(late->visible, false);
  EXPECT_FALSE(late->bounds.has_value());
  EXPECT_EQ(late->navigations.size(), 1u);  // still loads: the tab is Loaded
  EXPECT_EQ(f.ViewOf(a).bounds, (Rect{0, 0, 1000, 600}));
}

TEST(WebHostController, OnlyAPrivateWindowMakesOffTheRecordPages) {
  for (const bool isPrivate : {true, false}) {
    HostFixture f(false, isPrivate);
    f.OpenTab(u"https://a.example/");
    ASSERT_EQ(f.engine.views.size(), 1u);
    EXPECT_EQ(f.engine.View(1).inPrivate, isPrivate);
  }
}

TEST(WebHostController, UltraLightRewritesTheFirstPageOfAWatchTab) {
  HostFixture f(true);
  const TabId a = f.OpenTab(u"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=42");
  EXPECT_EQ(f.ViewOf(a).navigations, std::vector<std::u16string>{
      u"https://www.youtube-nocookie.com/embed/dQw4w9WgXcQ?autoplay=1&rel=0&modestbranding=1"});
}

// --- Configuration --------------------------------------------------------------

TEST(WebHostConfigure, NewWebViewIsSetUpInOrderBeforeItsFirstNavigation) {
  struct Row {
    const char* name;
    bool ultraLight;
    bool isPrivate;
    Strings expected;
  };
  const Strings head{"#1 bounds=0,0,1000,600", "#1 visible=1", "#1 document-script(isolated, all frames)"};
  const Strings ultra{"#1 document-script(isolated)"};
  const Strings vault{"#1 document-script(isolated)"};
  const Strings typing{"#1 document-script(isolated)"};
  const Strings tail{"#1 events", "#1 navigate=https://a.example/"};
  auto join = [](std::initializer_list<Strings> parts) {
    Strings out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const Row rows[] = {
      {"normal", false, false, join({head, vault, typing, tail})},
      {"ultra-light", true, false, join({head, ultra, vault, typing, tail})},
      {"private", false, true, join({head, typing, tail})},
      {"private ultra-light", true, true, join({head, ultra, typing, tail})},
  };
  for (const Row& row : rows) {
    HostFixture f(row.ultraLight, row.isPrivate);
    f.OpenTab(u"https://a.example/");
    Strings log = f.engine.LogOf("#1 ");
    log.erase(log.begin());  // the creation request
    EXPECT_EQ(log, row.expected) << row.name;

    const fake::FakeView& view = f.engine.View(1);
    // Element hiding first, in every window (its own test below).
    std::vector<std::u16string> scripts;
    for (const auto& s : view.documentScripts) scripts.push_back(s.text);
    ASSERT_FALSE(scripts.empty()) << row.name;
    EXPECT_NE(scripts.front().find(u"zelm-cosmetic:"), std::u16string::npos) << row.name;
    scripts.erase(scripts.begin());
    std::vector<std::u16string> expectedScripts;
    if (row.ultraLight) expectedScripts.emplace_back(kCleanupScript);
    if (!row.isPrivate) expectedScripts.emplace_back(kVaultScript);
    expectedScripts.emplace_back(kTypingScript);
    EXPECT_EQ(scripts, expectedScripts) << row.name;
  }
}

// The token in the frame script of every page is what the host answers
// element-hiding questions for; a question without it, or with another
// one, gets nothing (so a page cannot ask in the script's place), and the
// questions themselves are never blocked or counted.
TEST(WebHostConfigure, ElementHidingAnswersTheFrameScriptsQuestions) {
  for (const bool isPrivate : {false, true}) {
    HostFixture f(false, isPrivate);
    // The last rule would block the questions if they were decided.
    f.host.Blocker().LoadCustomListText(
        "##.ad-banner\nnews.example##.sponsored\nnews.example#@#.ad-banner\nzelm-cosmetic:*f=\n");
    const TabId a = f.OpenTab(u"https://a.example/");
    const fake::DocumentScript& script = f.ViewOf(a).documentScripts.front();
    EXPECT_EQ(script.frames, ScriptFrames::All);
    EXPECT_EQ(script.world, ScriptWorld::Isolated);
    const auto at = script.text.find(u"zelm-cosmetic:");
    ASSERT_NE(at, std::u16string::npos);
    const std::u16string ask = script.text.substr(at, script.text.find(u'?', at) + 1 - at);
    ASSERT_TRUE(f.engine.browserSchemeHandler);
    const auto answer = [&](const std::u16string& url) { return f.engine.browserSchemeHandler(url); };
    EXPECT_EQ(answer(ask + u"f=1&u=https%3A%2F%2Fshop.example%2F"), "generic 1\n");
    EXPECT_EQ(answer(ask + u"f=0&u=https%3A%2F%2Fshop.example%2F&c=ad-banner+other"), "generic 1\n.ad-banner\n");
    EXPECT_EQ(answer(ask + u"f=1&u=https%3A%2F%2Fwww.news.example%2Fa&c=ad-banner"), "generic 1\n.sponsored\n");
    EXPECT_EQ(answer(u"zelm-cosmetic:0123456789abcdef0123456789abcdef?f=1&u=x"), std::nullopt);
    EXPECT_EQ(answer(u"zelm-cosmetic:?f=1&u=x"), std::nullopt);
    f.host.Blocker().enabled = false;
    EXPECT_EQ(answer(ask + u"f=0&u=https%3A%2F%2Fshop.example%2F&c=ad-banner"), "generic 0\n") << "nothing while off";
    f.host.Blocker().enabled = true;
    EXPECT_FALSE(f.ViewOf(a).FireRequest(ask + u"f=1&u=https%3A%2F%2Fshop.example%2F"));
    EXPECT_TRUE(f.ViewOf(a).FireRequest(u"https://shop.example/zelm-cosmetic:x?f=1"));
    EXPECT_EQ(f.host.BlockedCount(), 1u);
  }
}

TEST(WebHostConfigure, BlockedRequestsAreStoppedAndCounted) {
  struct Row {
    const char* name;
    bool enabled;
    bool ultraLight;
    std::u16string uri;
    bool blocked;
  };
  const Row rows[] = {
      {"ad host", true, false, u"https://securepubads.g.doubleclick.net/gpt.js", true},
      {"top-level page of an ad host", true, false, u"https://doubleclick.net/", true},
      {"ordinary request", true, true, u"https://a.example/app.js", false},
      {"no address", true, true, u"", false},
      {"blocker and ultra-light off", false, false, u"https://doubleclick.net/", false},
      {"telemetry with the blocker off", false, true, u"https://www.youtube.com/api/stats/qoe", true},
  };
  for (const Row& row : rows) {
    HostFixture f;
    const TabId a = f.OpenTab(u"https://a.example/");
    f.host.Blocker().enabled = row.enabled;
    f.host.SetUltraLightMode(row.ultraLight);
    // A request of the page, or the page itself.
    const bool page = row.uri == u"https://doubleclick.net/";
    EXPECT_EQ(f.ViewOf(a).FireRequest(row.uri, page ? row.uri : u"https://a.example/",
                                      page ? ResourceType::Document : ResourceType::Script),
              row.blocked)
        << row.name;
    EXPECT_EQ(f.host.BlockedCount(), row.blocked ? 1u : 0u) << row.name;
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
    if (c.orientation != 0) {
      ASSERT_TRUE(f.model.ToggleSplitOrientation());
    }
    f.host.SetContentRect(c.content);
    f.host.LayoutWebViews();
    EXPECT_EQ(f.ViewOf(a).bounds, c.panes[0]) << c.name;
    EXPECT_EQ(f.ViewOf(b).bounds, c.panes[1]) << c.name;
    EXPECT_EQ(f.ViewOf(d).bounds, c.panes[2]) << c.name;
  }
}

TEST(WebHostLayout, SplitWithoutEntriesFallsBackToTheVisibleWebViews) {
  HostFixture f;
  const TabId a = f.OpenTab(u"https://a.example/");
  // A split of panes whose pages do not exist yet, not applied to the host.
  const TabId b = f.AddTab(u"https://b.example/");
  const TabId d = f.AddTab(u"https://d.example/");
  f.model.ActiveSpace()->split = SplitView{{b, d}, SplitOrientation::Horizontal};
  f.host.SetContentRect({5, 6, 700, 500});
  f.host.LayoutWebViews();
  EXPECT_EQ(f.ViewOf(a).bounds, (Rect{5, 6, 700, 500}));
}

TEST(WebHostLayout, TheModelsSplitPlacesThePanesOnEveryLayout) {
  HostFixture f;
  const TabId a = f.AddTab(u"https://a.example/");
  const TabId b = f.AddTab(u"https://b.example/");
  f.ShowSplit({a, b});
  f.CompleteAll();
  EXPECT_EQ(f.ViewOf(a).bounds, (Rect{0, 0, 495, 600}));
  EXPECT_EQ(f.ViewOf(b).bounds, (Rect{505, 0, 1000, 600}));

  ASSERT_TRUE(f.model.ToggleSplitOrientation());
  f.host.LayoutWebViews();
  EXPECT_EQ(f.ViewOf(b).bounds, (Rect{0, 305, 1000, 600}));

  // Undone, the split's active tab fills the content area alone.
  f.Apply(f.model.UndoSplit(f.now));
  const TabId shown = *f.model.ActiveSpace()->activeTabId;
  EXPECT_EQ(f.host.ShownBoundsOf(shown), (Rect{0, 0, 1000, 600}));
  EXPECT_EQ(f.host.ShownBoundsOf(shown == a ? b : a), std::nullopt);
}

// --- Navigation and shutdown ----------------------------------------------------

TEST(WebHostNavigation, NavigateUsesTheWebViewOrWakesTheTab) {
  HostFixture f(true);
  const TabId a = f.OpenTab(u"https://a.example/");
  f.host.NavigateTab(a, u"https://youtube.com/watch?v=abcdefgh");
  const std::u16string embed =
      u"https://www.youtube-nocookie.com/embed/abcdefgh?autoplay=1&rel=0&modestbranding=1";
  EXPECT_EQ(f.ViewOf(a).navigations.back(), embed);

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
  EXPECT_EQ(f.host.PageCount(), 0u);
  EXPECT_FALSE(f.host.PagesPending());
  fake::FakeView* late = f.engine.CompletePage();
  EXPECT_TRUE(late->closed);
  EXPECT_EQ(f.host.PageCount(), 0u);
  // The environment went with the pages: the next wake makes a new one.
  f.host.WakeTab(b, u"https://b.example/");
  EXPECT_EQ(f.engine.LogOf("create-environment").size(), 2u);
}

TEST(WebHostAdBlocker, ReadsTheUserBlockListFromTheDataFolder) {
  test::TempFolder folder("zelm-web-host");
  std::ofstream(folder.File("adblock_custom.txt")) << "! mine\n||tracker.example^\n";
  fake::FakeEngine engine;
  BrowserState model;
  WebViewHost host(engine, model);
  host.Blocker().LoadInBackground(folder.Path() + "/", {}, 0);
  host.Blocker().WaitForLists();  // the lists load on another thread
  EXPECT_TRUE(host.Blocker().ShouldBlock(u"https://cdn.tracker.example/p.js", false));
}

}  // namespace
}  // namespace zelm
