// New windows pages ask for, opened as tabs through the model over the
// fake engine: where each goes, which takes the view, the private profile,
// the pop-up rule and a page closing its own tab.
#include <gtest/gtest.h>

#include "app/page_windows.h"
#include "app_test_support.h"
#include "web_test_support.h"

namespace zelm {
namespace {

using webtest::HostFixture;
using webtest::kSecond;

class PageWindowsTest : public ::testing::Test {
 protected:
  explicit PageWindowsTest(bool isPrivate = false)
      : f(false, isPrivate),
        windows({.state = f.model,
                 .host = f.host,
                 .clock = [this] { return f.now; },
                 .applyLifecycle = [this](const LifecycleActions& actions) { f.Apply(actions); },
                 .closeTab = [this](TabId tab) { f.Apply(f.model.CloseTab(tab, f.now)); },
                 .structureChanged = [this] { ++structureChanges; },
                 .dialogs = dialogs}) {
    windows.Attach();
  }

  std::vector<TabId> Order() const {
    std::vector<TabId> ids;
    for (const Tab& tab : f.model.ActiveSpace()->tabs) ids.push_back(tab.id);
    return ids;
  }
  TabId Shown() const { return *f.model.ActiveSpace()->activeTabId; }
  // The tab whose web view is `view`.
  TabId TabOf(fake::FakeView* view) { return webtest::TabOfPage(f.host, *view); }

  HostFixture f;
  apptest::FakeDialogs dialogs;
  int structureChanges = 0;
  PageWindows windows;
};

TEST_F(PageWindowsTest, ALinkTargetOpensAForegroundTabRightAfterItsOpenerKeepingTheOpenedPage) {
  const TabId before = f.AddTab(u"https://before.example/");
  const TabId opener = f.OpenTab(u"https://site.example/");
  const TabId after = f.AddTab(u"https://after.example/");
  fake::FakeView& page = f.ViewOf(opener);

  fake::FakeView* opened = page.FireNewWindow(u"https://site.example/popup", false);
  ASSERT_NE(opened, nullptr);
  const TabId added = TabOf(opened);
  ASSERT_NE(added, 0u);
  EXPECT_EQ(Order(), (std::vector<TabId>{before, opener, added, after}));
  const Tab& tab = *f.model.FindTab(added);
  EXPECT_EQ(tab.url, u"https://site.example/popup");
  EXPECT_FALSE(tab.pinned);
  EXPECT_FALSE(tab.folderId);
  EXPECT_EQ(Shown(), added);
  EXPECT_EQ(tab.state, TabState::Loaded);
  EXPECT_TRUE(tab.visible);
  EXPECT_EQ(opened->visible, true);
  EXPECT_EQ(page.visible, false);
  EXPECT_EQ(opened->openedBy, page.number);
  // Navigating would cut the page off from its opener: it already loads.
  EXPECT_TRUE(opened->navigations.empty());
  EXPECT_TRUE(opened->HasHandlers()) << "the new page reports its title and address like any other";
  EXPECT_TRUE(static_cast<bool>(opened->pageEvents.closeRequested));
  EXPECT_EQ(f.engine.PendingPages(), 0u) << "no second page is made for the tab";
  EXPECT_EQ(structureChanges, 1);
}

TEST_F(PageWindowsTest, NewTabsGoAfterTheOpenerAndItsEarlierOnesWhateverItsGroup) {
  // The opener's group (pinned, a folder) never passes to the new tab.
  struct Case {
    const char* name;
    bool openerPinned;
    bool openerInFolder;
  };
  for (const Case c : {Case{"loose", false, false}, Case{"pinned", true, false}, Case{"in a folder", false, true}}) {
    SCOPED_TRACE(c.name);
    HostFixture h;
    PageWindows w({.state = h.model,
                   .host = h.host,
                   .clock = [&h] { return h.now; },
                   .applyLifecycle = [&h](const LifecycleActions& actions) { h.Apply(actions); },
                   .closeTab = [](TabId) {},
                   .structureChanged = [] {},
                   .dialogs = dialogs});
    w.Attach();
    const std::uint64_t folder = h.model.AddFolder(h.space, u"Leitura");
    const TabId first = h.AddTab(u"https://first.example/");
    const TabId opener = h.model.AddTab(h.space, u"Opener", u"https://opener.example/", c.openerPinned,
                                        c.openerInFolder ? std::optional<std::uint64_t>(folder) : std::nullopt);
    const TabId last = h.AddTab(u"https://last.example/");
    h.Activate(opener);
    h.CompleteAll();
    fake::FakeView& page = h.ViewOf(opener);

    // Two links opened behind the page keep the order they were clicked
    // in; a link the first of them opens goes after that one.
    fake::FakeView* a = page.FireNewWindow(u"https://a.example/", true);
    fake::FakeView* b = page.FireNewWindow(u"https://b.example/", true);
    ASSERT_TRUE(a && b);
    const auto tabOf = [&h](fake::FakeView* view) { return webtest::TabOfPage(h.host, *view); };
    h.Activate(tabOf(a));
    fake::FakeView* fromA = a->FireNewWindow(u"https://from-a.example/", true);
    ASSERT_NE(fromA, nullptr);
    std::vector<TabId> order;
    for (const Tab& tab : h.model.ActiveSpace()->tabs) order.push_back(tab.id);
    EXPECT_EQ(order, (std::vector<TabId>{first, opener, tabOf(a), tabOf(fromA), tabOf(b), last}));
    for (fake::FakeView* view : {a, b, fromA}) {
      const Tab& tab = *h.model.FindTab(tabOf(view));
      EXPECT_FALSE(tab.pinned);
      EXPECT_FALSE(tab.folderId);
    }
  }
}

TEST_F(PageWindowsTest, BackgroundTabsLoadHiddenAndSleepLikeAnyHiddenTab) {
  const TabId opener = f.OpenTab(u"https://site.example/");
  fake::FakeView* opened = f.ViewOf(opener).FireNewWindow(u"https://site.example/later", true);
  ASSERT_NE(opened, nullptr);
  const TabId added = TabOf(opened);
  EXPECT_EQ(Shown(), opener);
  EXPECT_EQ(f.ViewOf(opener).visible, true);
  EXPECT_EQ(opened->visible, false);
  const Tab& tab = *f.model.FindTab(added);
  EXPECT_FALSE(tab.visible);
  EXPECT_EQ(tab.state, TabState::Loaded);

  // The idle rule treats it as a page loaded behind the shown one.
  LifecycleSettings settings;
  f.now += (settings.lightSleepSeconds + 1) * kSecond;
  EXPECT_TRUE(f.host.LifecycleTick(f.now, settings));
  EXPECT_EQ(f.model.FindTab(added)->state, TabState::LightSleep);
  f.now += settings.unloadSeconds * kSecond;
  EXPECT_TRUE(f.host.LifecycleTick(f.now, settings));
  EXPECT_TRUE(opened->closed) << "an unloaded background tab lets its page go";
  // Shown again it loads its address afresh.
  f.Activate(added);
  f.CompleteAll();
  EXPECT_EQ(f.ViewOf(added).navigations, (std::vector<std::u16string>{u"https://site.example/later"}));
}

TEST_F(PageWindowsTest, InASplitAForegroundTabTakesTheViewAndABackgroundOneLeavesThePanes) {
  const TabId left = f.OpenTab(u"https://left.example/");
  const TabId right = f.OpenTab(u"https://right.example/");
  f.ShowSplit({left, right});

  fake::FakeView* behind = f.ViewOf(right).FireNewWindow(u"https://behind.example/", true);
  ASSERT_NE(behind, nullptr);
  ASSERT_TRUE(f.model.ActiveSpace()->split);
  EXPECT_EQ(f.model.ActiveSpace()->split->tabIds, (std::vector<TabId>{left, right}));
  EXPECT_EQ(f.ViewOf(left).visible, true);
  EXPECT_EQ(f.ViewOf(right).visible, true);
  EXPECT_EQ(Order(), (std::vector<TabId>{left, right, TabOf(behind)}));

  fake::FakeView* front = f.ViewOf(left).FireNewWindow(u"https://front.example/", false);
  ASSERT_NE(front, nullptr);
  EXPECT_EQ(Order(), (std::vector<TabId>{left, TabOf(front), right, TabOf(behind)}));
  EXPECT_FALSE(f.model.ActiveSpace()->split);
  EXPECT_EQ(Shown(), TabOf(front));
  EXPECT_EQ(front->visible, true);
  EXPECT_EQ(front->bounds, (Rect{0, 0, 1000, 600})) << "alone, it fills the content area";
  EXPECT_EQ(f.ViewOf(left).visible, false);
  EXPECT_EQ(f.ViewOf(right).visible, false);
}

TEST_F(PageWindowsTest, RefusedRequestsLeaveNoTabAndNoPage) {
  const TabId opener = f.OpenTab(u"https://site.example/");
  const std::size_t views = f.engine.views.size();
  // A script without a click or a key: the pop-up rule.
  EXPECT_EQ(f.ViewOf(opener).FireNewWindow(u"https://ads.example/", false, false), nullptr);
  EXPECT_EQ(Order(), (std::vector<TabId>{opener}));
  EXPECT_EQ(f.engine.views.size(), views);

  // A page being unloaded raises nothing the host still listens to.
  fake::FakeView& page = f.ViewOf(opener);
  const auto request = page.pageEvents.newWindowRequested;
  f.host.UnloadTab(opener);
  NewWindowRequest late{u"https://late.example/", false, true, [] { return std::unique_ptr<WebPage>(); }};
  request(late);
  EXPECT_EQ(Order(), (std::vector<TabId>{opener}));
  EXPECT_EQ(structureChanges, 0);
}

TEST_F(PageWindowsTest, APageClosingItselfClosesItsTabAndGivesTheViewBackToItsOpener) {
  const TabId opener = f.OpenTab(u"https://site.example/");
  const TabId next = f.AddTab(u"https://next.example/");
  fake::FakeView* popup = f.ViewOf(opener).FireNewWindow(u"https://sso.example/login", false);
  ASSERT_NE(popup, nullptr);
  const TabId added = TabOf(popup);
  ASSERT_EQ(Shown(), added);

  popup->pageEvents.closeRequested();
  EXPECT_EQ(f.model.FindTab(added), nullptr);
  EXPECT_TRUE(popup->closed);
  EXPECT_EQ(Order(), (std::vector<TabId>{opener, next}));
  EXPECT_EQ(Shown(), opener) << "the sign-in page was opened from here; the user comes back here";
  EXPECT_EQ(f.ViewOf(opener).visible, true);
}

TEST_F(PageWindowsTest, ANewTabLeftBlankByAFileClosesAndOnlyThatOne) {
  struct Case {
    const char* name;
    bool openedByAPage;
    bool showedItsPage;
    bool closes;
  };
  const Case cases[] = {
      {"a link's new tab whose address was a file", true, false, true},
      {"a link's new tab that showed its page first", true, true, false},
      {"a tab the user opened on a file's address", false, false, false},
  };
  int handedOn = 0;
  f.host.onDownloadRequested = [&handedOn](TabId, std::unique_ptr<DownloadTransfer>) { ++handedOn; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TabId opener = f.OpenTab(u"https://site.example/");
    fake::FakeView* page = nullptr;
    if (c.openedByAPage) {
      page = f.ViewOf(opener).FireNewWindow(u"https://site.example/report.pdf", false);
    } else {
      page = &f.ViewOf(f.OpenTab(u"https://site.example/report.pdf"));
    }
    ASSERT_NE(page, nullptr);
    const TabId tab = TabOf(page);
    page->FireNavigationCompleted(c.showedItsPage);

    const int before = handedOn;
    page->pageEvents.downloadRequested(nullptr);
    EXPECT_EQ(handedOn, before + 1) << "the file goes on whatever becomes of the tab";
    EXPECT_EQ(f.model.FindTab(tab) == nullptr, c.closes);
    EXPECT_EQ(page->closed, c.closes);
    if (c.closes) {
      EXPECT_EQ(Shown(), opener) << "back on the page with the link";
    }
  }
}

TEST_F(PageWindowsTest, AClosedTabAsksItsPageFirstAndClosesWhenThePageAgrees) {
  const TabId tab = f.OpenTab(u"https://form.example/");
  const TabId other = f.AddTab(u"https://other.example/");
  fake::FakeView& page = f.ViewOf(tab);

  EXPECT_TRUE(windows.AskToClose(tab));
  EXPECT_EQ(page.closeRequests, 1);
  ASSERT_NE(f.model.FindTab(tab), nullptr) << "open until the page answers";
  EXPECT_TRUE(windows.AskToClose(tab)) << "a second Ctrl+W waits for the same answer";
  EXPECT_EQ(page.closeRequests, 1);

  // The engine asks about leaving; the user stays.
  dialogs.acceptPage = false;
  const ScriptDialogAnswer stay =
      page.pageEvents.scriptDialog({ScriptDialogKind::LeavePage, u"https://form.example/", u"", u""});
  EXPECT_FALSE(stay.accepted);
  ASSERT_EQ(dialogs.pageDialogs.size(), 1u);
  EXPECT_EQ(dialogs.pageDialogs[0].acceptLabel, u"Sair");
  f.now += 60 * kSecond;
  windows.OnTimer();
  EXPECT_NE(f.model.FindTab(tab), nullptr) << "the user chose to stay";

  // Asked again, the user leaves: the engine's close follows.
  EXPECT_TRUE(windows.AskToClose(tab));
  EXPECT_EQ(page.closeRequests, 2);
  dialogs.acceptPage = true;
  EXPECT_TRUE(page.pageEvents.scriptDialog({ScriptDialogKind::LeavePage, u"https://form.example/", u"", u""})
                  .accepted);
  page.pageEvents.closeRequested();
  EXPECT_EQ(f.model.FindTab(tab), nullptr);
  EXPECT_TRUE(page.closed);
  EXPECT_EQ(Order(), (std::vector<TabId>{other}));
}

// Ctrl+W pressed again while the shown tab's page still answers means the
// tab shown after it: each press closes one more tab as the pages let
// them go, and staying on a page drops what was queued behind it.
TEST_F(PageWindowsTest, ACloseAskedWhileAPageAnswersIsQueuedBehindThatAnswer) {
  // Closes run the way the chrome runs them: through the page first.
  PageWindows* self = nullptr;
  PageWindows chrome({.state = f.model,
                      .host = f.host,
                      .clock = [this] { return f.now; },
                      .applyLifecycle = [this](const LifecycleActions& actions) { f.Apply(actions); },
                      .closeTab =
                          [this, &self](TabId tab) {
                            if (!self->AskToClose(tab)) f.Apply(f.model.CloseTab(tab, f.now));
                            f.CompleteAll();
                          },
                      .structureChanged = [] {},
                      .dialogs = dialogs});
  self = &chrome;
  chrome.Attach();
  const std::vector<TabId> tabs = {f.OpenTab(u"https://a.example/"), f.OpenTab(u"https://b.example/"),
                                   f.OpenTab(u"https://c.example/"), f.OpenTab(u"https://d.example/")};
  const TabId first = Shown();
  EXPECT_FALSE(chrome.QueueCloseAfter(first)) << "nothing to wait for yet: the key closes at once";

  // Three presses: the first asks the page, the others wait for it.
  ASSERT_TRUE(chrome.AskToClose(first));
  EXPECT_TRUE(chrome.QueueCloseAfter(first));
  EXPECT_TRUE(chrome.QueueCloseAfter(first));
  f.ViewOf(first).pageEvents.closeRequested();
  EXPECT_EQ(f.model.FindTab(first), nullptr);
  // The next shown page is asked in turn; each answer lets the next close go.
  for (int answered = 0; answered < 2; ++answered) {
    const TabId shown = Shown();
    ASSERT_NE(f.model.FindTab(shown), nullptr);
    EXPECT_EQ(f.ViewOf(shown).closeRequests, 1) << answered;
    f.ViewOf(shown).pageEvents.closeRequested();
  }
  EXPECT_EQ(Order().size(), 1u) << "three presses, three tabs closed";
  const TabId last = Shown();
  EXPECT_EQ(f.ViewOf(last).closeRequests, 0) << "no fourth close";

  // Staying on the page drops the close queued behind it.
  ASSERT_TRUE(chrome.AskToClose(last));
  EXPECT_TRUE(chrome.QueueCloseAfter(last));
  dialogs.acceptPage = false;
  f.ViewOf(last).pageEvents.scriptDialog({ScriptDialogKind::LeavePage, u"https://x.example/", u"", u""});
  EXPECT_FALSE(chrome.QueueCloseAfter(last)) << "it no longer waits for its page";
  EXPECT_EQ(Order(), (std::vector<TabId>{last}));
  EXPECT_NE(std::find(tabs.begin(), tabs.end(), last), tabs.end());
}

TEST_F(PageWindowsTest, ASilentPageLosesItsTabAfterTheWaitButNotWhileItsQuestionIsOpen) {
  const TabId tab = f.OpenTab(u"https://hung.example/");
  fake::FakeView& page = f.ViewOf(tab);
  ASSERT_TRUE(windows.AskToClose(tab));
  f.now += kPageCloseWait - 1;
  windows.OnTimer();
  EXPECT_NE(f.model.FindTab(tab), nullptr);

  // The question stays on screen longer than the wait while timers run.
  struct SlowAnswer : apptest::FakeDialogs {
    std::function<void()> meanwhile;
    bool AskPage(PageDialogRequest& request) override {
      meanwhile();
      return FakeDialogs::AskPage(request);
    }
  };
  SlowAnswer slow;
  slow.acceptPage = false;
  PageWindows patient({.state = f.model,
                       .host = f.host,
                       .clock = [this] { return f.now; },
                       .applyLifecycle = [this](const LifecycleActions& actions) { f.Apply(actions); },
                       .closeTab = [this](TabId id) { f.Apply(f.model.CloseTab(id, f.now)); },
                       .structureChanged = [] {},
                       .dialogs = slow});
  patient.Attach();
  ASSERT_TRUE(patient.AskToClose(tab));
  slow.meanwhile = [&] {
    f.now += 10 * kPageCloseWait;
    patient.OnTimer();
    EXPECT_NE(f.model.FindTab(tab), nullptr) << "closed under the user's eyes";
  };
  page.pageEvents.scriptDialog({ScriptDialogKind::LeavePage, u"https://hung.example/", u"", u""});
  EXPECT_NE(f.model.FindTab(tab), nullptr);

  // Asked again and silent this time: the wait ends it.
  ASSERT_TRUE(patient.AskToClose(tab));
  f.now += kPageCloseWait;
  patient.OnTimer();
  EXPECT_EQ(f.model.FindTab(tab), nullptr);
  EXPECT_TRUE(page.closed);
}

TEST_F(PageWindowsTest, ASleepingPageIsWokenToAnswer) {
  const TabId sleeping = f.OpenTab(u"https://sleeping.example/");
  f.OpenTab(u"https://front.example/");
  f.host.LightSleepTab(sleeping);
  f.engine.CompleteFreeze(true);
  fake::FakeView& page = f.ViewOf(sleeping);
  const std::size_t before = f.engine.log.size();
  ASSERT_TRUE(windows.AskToClose(sleeping));
  const std::vector<std::string> after(f.engine.log.begin() + static_cast<std::ptrdiff_t>(before), f.engine.log.end());
  const auto resumed = std::find(after.begin(), after.end(), "#" + std::to_string(page.number) + " thaw");
  const auto asked = std::find(after.begin(), after.end(), "#" + std::to_string(page.number) + " request-close");
  ASSERT_NE(resumed, after.end());
  ASSERT_NE(asked, after.end());
  EXPECT_LT(resumed, asked);
  EXPECT_EQ(page.visible, false) << "woken to answer, not shown";
}

TEST_F(PageWindowsTest, ATabWithoutALivePageClosesAtOnce) {
  const TabId crashed = f.OpenTab(u"https://crashed.example/");
  const TabId unloaded = f.AddTab(u"https://unloaded.example/");
  fake::FakeView& page = f.ViewOf(crashed);
  page.pageEvents.renderProcessGone();
  EXPECT_FALSE(windows.AskToClose(crashed));
  EXPECT_FALSE(windows.AskToClose(unloaded));
  EXPECT_EQ(page.closeRequests, 0);
}

class PrivatePageWindowsTest : public PageWindowsTest {
 protected:
  PrivatePageWindowsTest() : PageWindowsTest(true) {}
};

TEST_F(PrivatePageWindowsTest, ANewTabOfAPrivateWindowStaysOffTheRecord) {
  const TabId opener = f.OpenTab(u"https://site.example/");
  ASSERT_TRUE(f.ViewOf(opener).inPrivate);
  fake::FakeView* opened = f.ViewOf(opener).FireNewWindow(u"https://site.example/next", false);
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->inPrivate);
  EXPECT_EQ(f.engine.PendingPages(), 0u) << "not a fresh page of the shared environment";
  EXPECT_EQ(f.engine.LogOf("#2 open-page(in-private)").size(), 1u);
}

}  // namespace
}  // namespace zelm
