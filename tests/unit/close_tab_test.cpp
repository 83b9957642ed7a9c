// Closing a tab: what is unloaded, which tab takes its place, what becomes of
// the split view.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "model/browser_state.h"
#include "model_test_support.h"

namespace zelm {
namespace {

using modeltest::ExpectWokenTabsShown;
using modeltest::kSecond;
using modeltest::Snapshot;
using modeltest::TwoSpaces;

constexpr SteadyNanos t0 = 7 * kSecond;
constexpr SteadyNanos t1 = 8 * kSecond;
constexpr SteadyNanos tClose = 9 * kSecond;

struct CloseRow {
  const char* name;
  std::function<void(TwoSpaces&)> arrange;
  char closed;
  const char* unload;
  const char* wake;
  const char* order;    // tabs of the first space afterwards
  const char* visible;  // afterwards
  char active;          // '-' when none
  const char* split;    // "" when none
};

void PrintTo(const CloseRow& row, std::ostream* os) { *os << row.name; }

class ModelCloseTab : public testing::TestWithParam<CloseRow> {};

TEST_P(ModelCloseTab, Closes) {
  const CloseRow& row = GetParam();
  TwoSpaces f;
  row.arrange(f);
  const TabId closed = f.Id(row.closed);
  const auto actions = f.m.CloseTab(closed, tClose);
  EXPECT_EQ(f.L(actions.unload), row.unload);
  EXPECT_EQ(f.L(actions.wake), row.wake);
  EXPECT_TRUE(actions.lightSleep.empty());
  EXPECT_EQ(f.OrderL(f.First()), row.order);
  EXPECT_EQ(f.VisibleL(), row.visible);
  EXPECT_EQ(f.ActiveL(f.First()), row.active);
  EXPECT_EQ(f.SplitL(f.First()), row.split);
  ExpectWokenTabsShown(f.m, actions, tClose);
  EXPECT_EQ(f.m.FindTab(closed), nullptr);
}

void Show(TwoSpaces& f, const char* letters) { f.m.ShowTabs(f.Ids(letters), t0); }

const CloseRow kCloseRows[] = {
    {"HiddenUnloadedTabIsJustRemoved", [](TwoSpaces& f) { Show(f, "a"); },
     'c', "", "", "abd", "a", 'a', ""},
    {"HiddenLoadedTabIsUnloaded",
     [](TwoSpaces& f) {
       Show(f, "c");
       f.m.ShowTabs(f.Ids("a"), t1);
     },
     'c', "c", "", "abd", "a", 'a', ""},
    {"ShownMiddleTabPassesToTheNextTab", [](TwoSpaces& f) { Show(f, "b"); },
     'b', "b", "c", "acd", "c", 'c', ""},
    {"ShownFirstTabPassesToTheNextTab", [](TwoSpaces& f) { Show(f, "a"); },
     'a', "a", "b", "bcd", "b", 'b', ""},
    {"ShownLastTabPassesToTheNewLastTab", [](TwoSpaces& f) { Show(f, "d"); },
     'd', "d", "c", "abc", "c", 'c', ""},
    // The neighbour is listed for waking even when it is already loaded and shown.
    {"NeighbourIsAlwaysWoken", [](TwoSpaces& f) { Show(f, "ab"); },
     'a', "a", "b", "bcd", "b", 'b', ""},
    // Hidden by a foreign id, the tab keeps the active mark; nothing is shown in its place.
    {"ActiveButHiddenTabIsReplacedByNothing",
     [](TwoSpaces& f) {
       Show(f, "a");
       f.m.ShowTabs({f.x}, t1);
     },
     'a', "a", "", "bcd", "", '-', ""},
    {"HiddenTabThatIsNotActiveLeavesTheShownOne",
     [](TwoSpaces& f) {
       Show(f, "d");
       f.m.ShowTabs(f.Ids("b"), t1);
     },
     'd', "d", "", "abc", "b", 'b', ""},
    {"SplitOfThreeLosesAMiddleMember", [](TwoSpaces& f) { f.ShowSplit("abc", t0); },
     'b', "b", "", "acd", "ac", 'a', "ac"},
    // The active mark passes to the first pane, not to the member earliest in the tab list.
    {"SplitOfThreeLosesItsActiveMember", [](TwoSpaces& f) { f.ShowSplit("cab", t0); },
     'a', "a", "", "bcd", "bc", 'c', "cb"},
    {"SplitOfTwoLeavesTheSurvivorShown", [](TwoSpaces& f) { f.ShowSplit("ab", t0); },
     'a', "a", "", "bcd", "b", 'b', ""},
    {"SplitOfTwoLosesItsActiveMember", [](TwoSpaces& f) { f.ShowSplit("db", t0); },
     'b', "b", "", "acd", "d", 'd', ""},
    // A split kept but not shown: its survivor replaces whatever was shown.
    {"HiddenSplitOfTwoShowsItsSurvivor",
     [](TwoSpaces& f) {
       f.ShowSplit("ab", t0);
       f.m.ShowTabs(f.Ids("d"), t1);
     },
     'a', "a", "b", "bcd", "b", 'b', ""},
    {"TabOutsideTheSplitLeavesTheSplitAlone",
     [](TwoSpaces& f) {
       Show(f, "c");
       f.ShowSplit("ab", t1);
     },
     'c', "c", "", "abd", "ab", 'a', "ab"},
};

INSTANTIATE_TEST_SUITE_P(Rows, ModelCloseTab, testing::ValuesIn(kCloseRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelCloseTabCases, SurvivorOfASplitHidesTheOtherShownTabs) {
  TwoSpaces f;
  f.ShowSplit("ab", t0);
  f.m.ShowTabs(f.Ids("cd"), t1);
  f.m.CloseTab(f.a, tClose);
  EXPECT_EQ(f.VisibleL(), "b");
  EXPECT_EQ(f.T('c').lastActive, tClose);
  EXPECT_EQ(f.T('d').lastActive, tClose);
  EXPECT_EQ(f.T('c').state, TabState::Loaded);
}

TEST(ModelCloseTabCases, LastTabOfASpaceLeavesItEmpty) {
  TwoSpaces f;
  f.m.SwitchSpace(f.s2, t0);
  f.m.ActivateTab(f.x, t0);
  const auto actions = f.m.CloseTab(f.x, tClose);
  EXPECT_EQ(f.L(actions.unload), "x");
  EXPECT_TRUE(actions.wake.empty());
  EXPECT_TRUE(f.Second().tabs.empty());
  EXPECT_FALSE(f.Second().activeTabId.has_value());
  EXPECT_EQ(f.m.FindTab(f.x), nullptr);
}

TEST(ModelCloseTabCases, TabsOfOtherSpacesAndUnknownIdsCannotBeClosed) {
  for (char closed : {'x', '?'}) {
    SCOPED_TRACE(closed);
    TwoSpaces f;
    f.m.ActivateTab(f.a, t0);
    const std::string before = Snapshot(f.m);
    EXPECT_TRUE(f.m.CloseTab(f.Id(closed), tClose).Empty());
    EXPECT_EQ(Snapshot(f.m), before);
  }
  BrowserState empty;
  EXPECT_TRUE(empty.CloseTab(1, tClose).Empty());
}

}  // namespace
}  // namespace zelm
