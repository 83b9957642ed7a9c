// Carrying out lifecycle decisions on the web views: the idle rule on the
// timer, light sleep and its suspension, waking, unloading and the
// visibility pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "web_test_support.h"

namespace zelm {
namespace {

using webtest::HostFixture;
using webtest::kSecond;
using Strings = std::vector<std::string>;

std::string Id(TabId id) { return std::to_string(id); }

// Two tabs with web views; `b` is shown, `a` was hidden at `hiddenAt`.
struct TwoOpenTabs : HostFixture {
  TabId a = 0, b = 0;
  SteadyNanos hiddenAt = 0;
  explicit TwoOpenTabs(bool pinA = false) {
    a = OpenTab(u"https://a.example/");
    if (pinA) model.TogglePinned(a);
    now += kSecond;
    b = OpenTab(u"https://b.example/");
    hiddenAt = now;
    statuses.clear();
    repaints = 0;
  }
};

TEST(WebLifecycle, IdleRuleSleepsThenUnloadsAHiddenTab) {
  TwoOpenTabs f;
  const LifecycleSettings defaults;
  fake::FakeView& view = f.ViewOf(f.a);

  EXPECT_FALSE(f.host.LifecycleTick(f.hiddenAt + 179 * kSecond, defaults));
  EXPECT_TRUE(f.statuses.empty());
  EXPECT_EQ(f.repaints, 0);

  ASSERT_TRUE(f.host.LifecycleTick(f.hiddenAt + 180 * kSecond, defaults));
  EXPECT_EQ(f.model.FindTab(f.a)->state, TabState::LightSleep);
  EXPECT_EQ(view.visible, false);
  EXPECT_EQ(f.statuses, Strings{"Tab " + Id(f.a) + " entered light sleep"});
  EXPECT_EQ(f.repaints, 1);
  EXPECT_FALSE(f.ViewOf(f.a).frozen);
  f.engine.CompleteFreeze(true);
  EXPECT_TRUE(f.ViewOf(f.a).frozen);

  EXPECT_FALSE(f.host.LifecycleTick(f.hiddenAt + 599 * kSecond, defaults));
  ASSERT_TRUE(f.host.LifecycleTick(f.hiddenAt + 600 * kSecond, defaults));
  EXPECT_TRUE(view.closed);
  EXPECT_FALSE(f.host.HasPage(f.a));
  EXPECT_EQ(f.statuses.back(), "Unloaded tab (remaining pages: 1)");
  EXPECT_FALSE(f.ViewOf(f.b).closed);  // the shown tab is never touched
}

TEST(WebLifecycle, PinnedTabSleepsButIsNotUnloadedByTheTimer) {
  TwoOpenTabs f(/*pinA=*/true);
  ASSERT_TRUE(f.host.LifecycleTick(f.hiddenAt + 200 * kSecond, LifecycleSettings{}));
  EXPECT_FALSE(f.host.LifecycleTick(f.hiddenAt + 100000 * kSecond, LifecycleSettings{}));
  EXPECT_TRUE(f.host.HasPage(f.a));
  EXPECT_FALSE(f.ViewOf(f.a).closed);
}

TEST(WebLifecycle, WakeThawsASleepingTabAndShowsIt) {
  TwoOpenTabs f;
  f.host.LifecycleTick(f.hiddenAt + 180 * kSecond, LifecycleSettings{});
  f.engine.CompleteFreeze(true);
  f.statuses.clear();
  f.Activate(f.a);

  fake::FakeView& view = f.ViewOf(f.a);
  EXPECT_EQ(view.thaws, 1);
  EXPECT_EQ(view.visible, true);
  EXPECT_EQ(view.bounds, (Rect{0, 0, 1000, 600}));
  EXPECT_FALSE(f.ViewOf(f.a).frozen);
  EXPECT_EQ(f.ViewOf(f.b).visible, false);
  EXPECT_EQ(f.statuses, Strings{"Resumed tab " + Id(f.a)});
}

TEST(WebLifecycle, ShowingAHiddenLoadedTabReportsResumedEvenIfNeverSuspended) {
  TwoOpenTabs f;
  f.Activate(f.a);
  EXPECT_EQ(f.statuses, Strings{"Resumed tab " + Id(f.a)});
  EXPECT_EQ(f.engine.PendingPages(), 0u);
}

TEST(WebLifecycle, SuspensionResultIsRecordedOnlyForALiveEntryThatSucceeded) {
  // A page the host knows is frozen is thawed before it is asked to close
  // (a frozen page would never answer); one that did not freeze is not.
  for (const bool froze : {true, false}) {
    TwoOpenTabs f;
    f.host.LightSleepTab(f.a);
    f.engine.CompleteFreeze(froze);
    fake::FakeView& view = f.ViewOf(f.a);
    EXPECT_EQ(view.frozen, froze);
    ASSERT_TRUE(f.host.RequestPageClose(f.a));
    EXPECT_EQ(view.thaws, froze ? 1 : 0);
    EXPECT_FALSE(view.frozen);
    EXPECT_EQ(f.engine.log.back(), "#" + std::to_string(view.number) + " request-close");
  }
  {
    TwoOpenTabs f;
    f.host.LightSleepTab(f.a);
    f.host.UnloadTab(f.a);
    f.engine.CompleteFreeze(true);
    EXPECT_FALSE(f.host.HasPage(f.a));
  }
}

TEST(WebLifecycle, UnknownIdsAreIgnoredWithoutText) {
  HostFixture f;
  f.host.LightSleepTab(77);
  f.host.UnloadTab(77);
  f.Apply(LifecycleActions{{77}, {78}, {79}});
  EXPECT_TRUE(f.statuses.empty());
  EXPECT_EQ(f.engine.PendingEnvironments(), 0u);
  EXPECT_EQ(f.repaints, 1);
}

TEST(WebLifecycle, VisibilityPassHidesEntriesOfVanishedTabsWithoutClosingThem) {
  TwoOpenTabs f;
  Space& space = *f.model.ActiveSpace();
  space.tabs.erase(std::find_if(space.tabs.begin(), space.tabs.end(),
                                [&](const Tab& t) { return t.id == f.b; }));
  space.activeTabId.reset();
  f.Apply(LifecycleActions{});

  fake::FakeView& orphan = f.ViewOf(f.b);
  EXPECT_EQ(orphan.visible, false);
  EXPECT_FALSE(orphan.closed);
  EXPECT_TRUE(f.host.HasPage(f.b));
  f.host.UnloadTab(f.b);
  EXPECT_TRUE(orphan.closed);
}

TEST(WebLifecycle, VisibilityPassTouchesOnlyEntriesWhoseVisibilityChanged) {
  TwoOpenTabs f;
  const std::size_t before = f.engine.log.size();
  f.Apply(LifecycleActions{});  // nothing changed in the model
  const Strings since(f.engine.log.begin() + static_cast<std::ptrdiff_t>(before), f.engine.log.end());
  EXPECT_TRUE(std::none_of(since.begin(), since.end(),
                           [](const std::string& l) { return l.find("visible=") != std::string::npos; }));
}

TEST(WebLifecycle, LeavingASpaceUnloadsItsWebViewsAndShowsTheOther) {
  TwoOpenTabs f;
  const std::uint64_t home = f.model.AddSpace(u"Home");
  const TabId x = f.model.AddTab(home, u"X", u"https://x.example/", false);
  f.model.FindSpace(home)->activeTabId = x;
  f.Apply(f.model.SwitchSpace(home, f.now));
  f.CompleteAll();

  EXPECT_TRUE(f.engine.View(1).closed);
  EXPECT_TRUE(f.engine.View(2).closed);
  EXPECT_EQ(f.host.PageCount(), 1u);
  EXPECT_EQ(f.statuses[0], "Unloaded tab (remaining pages: 1)");
  EXPECT_EQ(f.statuses[1], "Unloaded tab (remaining pages: 0)");
  EXPECT_EQ(f.ViewOf(x).navigations, std::vector<std::u16string>{u"https://x.example/"});
  EXPECT_EQ(f.ViewOf(x).visible, true);
}

// An unloaded tab comes back as the user left it: its new web view gets the
// old one's history (with scroll position and form contents) instead of a
// fresh navigation, unless the tab was sent elsewhere meanwhile or the
// history cannot be carried over.
TEST(WebLifecycle, AnUnloadedTabComesBackWithItsHistoryUnlessThatCannotBe) {
  struct Row {
    const char* name;
    bool ultraLight;
    const char16_t* url;
    std::optional<std::string> savedHistory;  // what the old page hands out
    bool accepted;                            // the new page takes it
    const char16_t* sentTo;                   // navigated while unloaded
    bool restored;
  };
  const Row rows[] = {
      {"history kept", false, u"https://a.example/", "history of a", true, nullptr, true},
      {"ultra-light page kept", true, u"https://www.youtube.com/watch?v=abcdefgh", "history of v", true,
       nullptr, true},
      {"history unreadable", false, u"https://a.example/", std::nullopt, true, nullptr, false},
      {"history refused", false, u"https://a.example/", "history of a", false, nullptr, false},
      {"sent elsewhere", false, u"https://a.example/", "history of a", true, u"https://c.example/",
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HostFixture f(row.ultraLight);
    const TabId a = f.OpenTab(row.url);
    const std::u16string firstTarget = f.ViewOf(a).navigations.at(0);
    f.ViewOf(a).history = row.savedHistory;
    f.OpenTab(u"https://b.example/");
    const std::uint64_t home = f.model.AddSpace(u"Home");
    const TabId x = f.model.AddTab(home, u"X", u"https://x.example/", false);
    f.model.FindSpace(home)->activeTabId = x;
    f.Apply(f.model.SwitchSpace(home, f.now));
    f.CompleteAll();
    ASSERT_TRUE(f.engine.View(1).closed);

    if (row.sentTo) {
      f.Apply(f.model.SwitchSpace(f.space, f.now));
      f.host.NavigateTab(a, row.sentTo);
    } else {
      f.Apply(f.model.SwitchSpace(f.space, f.now));
      f.Apply(f.model.ActivateTab(a, f.now));
    }
    for (auto& view : f.engine.views) view->acceptsHistory = row.accepted;
    f.CompleteAll();

    fake::FakeView& woken = f.ViewOf(a);
    ASSERT_NE(woken.number, 1);
    if (row.restored) {
      EXPECT_EQ(woken.restoredHistories, std::vector<std::string>{*row.savedHistory});
      EXPECT_TRUE(woken.navigations.empty());
    } else {
      const std::u16string expected = row.sentTo ? std::u16string(row.sentTo) : firstTarget;
      EXPECT_EQ(woken.navigations, std::vector<std::u16string>{expected});
    }
  }
}

// A history is brought back once: the page it went into is the one whose
// history counts from then on, and a closed tab's history is not carried
// into anything.
TEST(WebLifecycle, ARestoredHistoryIsNotUsedTwice) {
  TwoOpenTabs f;
  f.ViewOf(f.a).history = "first";
  f.Apply(f.model.CloseTab(f.b, f.now));  // shows a again
  f.CompleteAll();
  ASSERT_FALSE(f.engine.View(1).closed);

  const std::uint64_t home = f.model.AddSpace(u"Home");
  const TabId x = f.model.AddTab(home, u"X", u"https://x.example/", false);
  f.model.FindSpace(home)->activeTabId = x;
  const auto leaveAndReturn = [&] {
    f.Apply(f.model.SwitchSpace(home, f.now));
    f.CompleteAll();
    f.Apply(f.model.SwitchSpace(f.space, f.now));
    f.CompleteAll();
  };
  leaveAndReturn();
  fake::FakeView& second = f.ViewOf(f.a);
  EXPECT_EQ(second.restoredHistories, std::vector<std::string>{"first"});
  // The second page hands out nothing: the next wake is a plain navigation,
  // not the first history again.
  leaveAndReturn();
  fake::FakeView& third = f.ViewOf(f.a);
  EXPECT_TRUE(third.restoredHistories.empty());
  EXPECT_EQ(third.navigations, std::vector<std::u16string>{u"https://a.example/"});
}

// A tab opened, shown and loaded: its page may be discarded once hidden.
TabId OpenLoadedTab(HostFixture& f, std::u16string url) {
  const TabId id = f.OpenTab(std::move(url));
  f.ViewOf(id).FireNavigationCompleted(true);
  return id;
}

// Short of memory, hidden pages are discarded, least recently used first
// and one per reading; the shown page is kept, and a woken tab can be
// discarded again later.
TEST(WebLifecycle, ShortOfMemoryTheLeastRecentlyUsedHiddenPagesAreDiscardedOneAtATime) {
  HostFixture f;
  const LifecycleSettings defaults;
  const TabId a = OpenLoadedTab(f, u"https://a.example/");
  f.now += kSecond;
  const TabId b = OpenLoadedTab(f, u"https://b.example/");
  f.now += kSecond;
  const TabId c = OpenLoadedTab(f, u"https://c.example/");
  f.now += kSecond;
  const TabId d = OpenLoadedTab(f, u"https://d.example/");
  f.host.LifecycleTick(f.now + 180 * kSecond, defaults);  // a, b and c fall asleep
  ASSERT_EQ(f.model.FindTab(a)->state, TabState::LightSleep);
  ASSERT_EQ(f.model.FindTab(c)->state, TabState::LightSleep);
  f.now += 300 * kSecond;
  const TabId shown = OpenLoadedTab(f, u"https://e.example/");  // hides d without sleep
  ASSERT_EQ(f.model.FindTab(d)->state, TabState::Loaded);

  const SystemMemory plenty{500, 1000}, short_{100, 1000};
  EXPECT_FALSE(f.host.RelieveMemoryPressure(plenty, 15));
  EXPECT_FALSE(f.host.RelieveMemoryPressure(short_, 0));  // turned off
  EXPECT_EQ(f.ViewOf(a).discards, 0);

  f.ViewOf(a).discardable = false;  // the engine keeps this one: the next goes
  ASSERT_TRUE(f.host.RelieveMemoryPressure(short_, 15));
  EXPECT_EQ(f.ViewOf(a).discards, 0);
  EXPECT_EQ(f.ViewOf(b).discards, 1);
  EXPECT_EQ(f.ViewOf(c).discards, 0);
  EXPECT_EQ(f.statuses.back(), "Tab " + Id(b) + " discarded: memory is low");
  ASSERT_TRUE(f.host.RelieveMemoryPressure(short_, 15));
  EXPECT_EQ(f.ViewOf(c).discards, 1);
  // The sleepers were used longer ago than the merely hidden d: it goes last.
  ASSERT_TRUE(f.host.RelieveMemoryPressure(short_, 15));
  EXPECT_EQ(f.ViewOf(d).discards, 1);
  EXPECT_FALSE(f.host.RelieveMemoryPressure(short_, 15));  // nothing hidden is left to give
  EXPECT_EQ(f.ViewOf(b).discards, 1);
  EXPECT_EQ(f.ViewOf(shown).discards, 0);
  // Discarding keeps the web view: the tab is neither unloaded nor reloaded.
  EXPECT_EQ(f.host.PageCount(), 5u);
  EXPECT_EQ(f.ViewOf(b).navigations.size(), 1u);
  // A discarded page runs nothing that could answer a close: it is not asked.
  EXPECT_FALSE(f.host.RequestPageClose(c));
  EXPECT_EQ(f.ViewOf(c).closeRequests, 0);

  // Woken, the page is resumed in the same web view; hidden again, it can go again.
  const int resumesBefore = f.ViewOf(b).thaws;
  f.now += kSecond;
  f.Activate(b);
  EXPECT_EQ(f.ViewOf(b).thaws, resumesBefore + 1);
  EXPECT_FALSE(f.engine.View(2).closed);
  f.now += kSecond;
  f.Activate(shown);
  ASSERT_TRUE(f.host.RelieveMemoryPressure(short_, 15));
  EXPECT_EQ(f.ViewOf(b).discards, 2);
}

// With more hidden pages alive than the budget, the least recently used go
// at once, whatever their state; a page whose first load goes on counts
// against the budget but is kept, shown and discarded pages are never chosen.
TEST(WebLifecycle, PagesBeyondTheHiddenBudgetAreDiscardedLeastRecentlyUsedFirst) {
  HostFixture f;
  const TabId loading = f.OpenTab(u"https://slow.example/");  // its first load goes on
  f.now += kSecond;
  std::vector<TabId> tabs;
  for (const char16_t* url : {u"https://a.example/", u"https://b.example/", u"https://c.example/"}) {
    tabs.push_back(OpenLoadedTab(f, url));
    f.now += kSecond;
  }
  EXPECT_TRUE(f.host.DiscardBeyondBudget(3).empty()) << "three hidden pages are within a budget of three";
  EXPECT_EQ(f.host.DiscardBeyondBudget(2), std::vector<TabId>{tabs[0]}) << "the loading page is older, but kept";
  EXPECT_EQ(f.statuses.back(), "Tab " + Id(tabs[0]) + " discarded: more than 2 hidden pages");
  EXPECT_TRUE(f.host.DiscardBeyondBudget(2).empty()) << "a discarded page holds nothing";

  const TabId shown = OpenLoadedTab(f, u"https://e.example/");  // hides c
  EXPECT_EQ(f.host.DiscardBeyondBudget(1), (std::vector<TabId>{tabs[1], tabs[2]}));
  EXPECT_EQ(f.ViewOf(loading).discards, 0);
  EXPECT_EQ(f.ViewOf(shown).discards, 0);
  f.ViewOf(loading).FireNavigationCompleted(true);
  EXPECT_EQ(f.host.DiscardBeyondBudget(0), std::vector<TabId>{loading});

  // The engine reports the end of the discarded page's renderer; shown
  // again, the page comes back in the same web view, where it was, and is
  // seen, not a crash card.
  f.ViewOf(tabs[0]).pageEvents.renderProcessGone();
  f.Activate(tabs[0]);
  EXPECT_EQ(f.ViewOf(tabs[0]).thaws, 1);
  EXPECT_EQ(f.ViewOf(tabs[0]).navigations.size(), 1u);
  EXPECT_FALSE(f.host.IsCrashed(tabs[0]));
  EXPECT_EQ(f.ViewOf(tabs[0]).visible, true);
  EXPECT_EQ(f.host.PageCount(), 5u);
}

// The memory rules leave alone what the user still needs as it runs: a tab
// kept active, a page playing sound, a page hidden while the user was
// typing into one of its fields. Each is spared by the budget and by
// pressure alike, and only while its reason lasts.
TEST(WebLifecycle, TabsKeptActivePlayingOrBeingTypedIntoAreSpared) {
  const SystemMemory short_{100, 1000};
  const struct Row {
    const char* name;
    std::function<void(HostFixture&, TabId)> spare, release;
  } rows[] = {
      {"kept active", [](HostFixture& f, TabId id) { f.model.ToggleKeepActive(id); },
       [](HostFixture& f, TabId id) { f.model.ToggleKeepActive(id); }},
      {"playing sound", [](HostFixture& f, TabId id) { f.ViewOf(id).audible = true; },
       [](HostFixture& f, TabId id) { f.ViewOf(id).audible = false; }},
      {"hidden while typing",
       [](HostFixture& f, TabId id) {
         f.ViewOf(id).FireMessage(u"ZELM_TYPING\thttps://a.example\t1", ScriptWorld::Isolated);
       },
       [](HostFixture& f, TabId id) {
         f.ViewOf(id).FireMessage(u"ZELM_TYPING\thttps://a.example\t0", ScriptWorld::Isolated);
       }},
  };
  for (const Row& row : rows) {
    for (const bool pressure : {false, true}) {
      HostFixture f;
      const TabId a = OpenLoadedTab(f, u"https://a.example/");
      f.ViewOf(a).FireSourceChanged(u"https://a.example/");
      f.now += kSecond;
      const TabId b = OpenLoadedTab(f, u"https://b.example/");
      f.now += kSecond;
      OpenLoadedTab(f, u"https://c.example/");
      row.spare(f, a);
      // One page goes each time: beyond a budget of one hidden page, then
      // of none; or one per reading under pressure.
      const auto discardOne = [&](std::size_t budget) {
        if (pressure) {
          f.host.RelieveMemoryPressure(short_, 15);
        } else {
          f.host.DiscardBeyondBudget(budget);
        }
      };
      discardOne(1);
      EXPECT_EQ(f.ViewOf(a).discards, 0) << row.name << (pressure ? ", pressure" : ", budget");
      EXPECT_EQ(f.ViewOf(b).discards, 1) << row.name << (pressure ? ", pressure" : ", budget");
      row.release(f, a);
      discardOne(0);
      EXPECT_EQ(f.ViewOf(a).discards, 1) << row.name << (pressure ? ", pressure" : ", budget") << ", released";
    }
  }
}

// A typing report counts only for the origin the page shows, and showing
// the page again ends it: hidden anew, the page reports afresh.
TEST(WebLifecycle, ATypingReportHoldsOnlyForItsOriginUntilThePageIsShown) {
  HostFixture f;
  const TabId a = OpenLoadedTab(f, u"https://a.example/");
  f.ViewOf(a).FireSourceChanged(u"https://a.example/");
  f.now += kSecond;
  const TabId b = OpenLoadedTab(f, u"https://b.example/");
  f.ViewOf(a).FireMessage(u"ZELM_TYPING\thttps://evil.example\t1", ScriptWorld::Isolated);
  f.ViewOf(a).FireMessage(u"ZELM_TYPING\thttps://a.example\t1", ScriptWorld::Page);
  EXPECT_EQ(f.host.DiscardBeyondBudget(0), std::vector<TabId>{a}) << "reports not from our script for its origin";

  f.now += kSecond;
  f.Activate(a);
  f.ViewOf(b).FireSourceChanged(u"https://b.example/");
  f.ViewOf(b).FireMessage(u"ZELM_TYPING\thttps://b.example\t1", ScriptWorld::Isolated);
  EXPECT_TRUE(f.host.DiscardBeyondBudget(0).empty());
  f.now += kSecond;
  f.Activate(b);  // shown: the report is over
  f.now += kSecond;
  f.Activate(a);
  EXPECT_EQ(f.host.DiscardBeyondBudget(0), std::vector<TabId>{b});
}

TEST(WebLifecycle, StatusTextsOfACompletedNavigationCountEntriesAndBlocks) {
  HostFixture f;
  const TabId a = f.OpenTab(u"https://a.example/");
  f.ViewOf(a).FireRequest(u"https://doubleclick.net/ad.js", u"https://a.example/");
  f.ViewOf(a).FireNavigationCompleted(true);
  f.ViewOf(a).FireNavigationCompleted(false);  // a failed navigation reports the same
  EXPECT_EQ(f.statuses.back(), "Loaded (1 active pages, blocked: 1)");
  EXPECT_EQ(f.statuses[f.statuses.size() - 2], "Loaded (1 active pages, blocked: 1)");
}

}  // namespace
}  // namespace zelm
