// Making, changing and dissolving the split view of the active space.
#include <gtest/gtest.h>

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

// Checks the split operations of BrowserState on a small model whose tabs are called by single
// letters. Each row of the two tables takes the same path: Arrange sets up the Before state at t0,
// the operation runs at t1, and ExpectAfter compares the outcome with After. Keeping the two times
// apart lets a check tell what the operation stamped from what the setup did. Calls that must
// change nothing are checked by comparing a Snapshot of the model taken before with one taken
// after.
constexpr SteadyNanos t0 = 50 * kSecond;
constexpr SteadyNanos t1 = 60 * kSecond;

constexpr auto H = SplitOrientation::Horizontal;
constexpr auto V = SplitOrientation::Vertical;

// What the active space shows and holds before an operation: the letters shown
// (as a split when `asSplit`), and the split's orientation.
struct Before {
  const char* shown;
  bool asSplit;
  SplitOrientation orientation;
};

void Arrange(TwoSpaces& f, const Before& before) {
  // When no split is asked for and `shown` has no letters, neither branch runs and the active
  // space keeps showing nothing.
  if (before.asSplit)
    f.ShowSplit(before.shown, t0, before.orientation);
  else if (*before.shown)
    f.m.ShowTabs(f.Ids(before.shown), t0);
}

// `split` lists the panes in pane order, while `visible` and `wake` are in tab order: joining
// "cba" gives the split "cba" but "abc" for the other two. Where no split is expected the
// orientation is only a filler and is not compared.
struct After {
  const char* split;  // "" when there is none
  SplitOrientation orientation;
  const char* visible;
  const char* wake;
  char active;  // '-' when none
};

void ExpectAfter(TwoSpaces& f, const LifecycleActions& actions, const After& after) {
  Space& s = f.Active();
  EXPECT_EQ(f.SplitL(s), after.split);
  // The check above does not stop the test when it fails, so the split is tested again before it
  // is dereferenced.
  if (*after.split && s.split) {
    EXPECT_EQ(s.split->orientation, after.orientation);
  }
  EXPECT_EQ(f.VisibleL(), after.visible);
  EXPECT_EQ(f.L(actions.wake), after.wake);
  // Tabs that an operation hides stay loaded. Joining "ab" while d is shown hides d, yet nothing
  // is unloaded or put to light sleep.
  EXPECT_TRUE(actions.unload.empty());
  EXPECT_TRUE(actions.lightSleep.empty());
  EXPECT_EQ(f.ActiveL(s), after.active);
  // The time is fixed to t1, so an operation checked through this function has to be run at t1.
  ExpectWokenTabsShown(f.m, actions, t1);
}

// ---- JoinTabsAsSplit ----

struct JoinRow {
  const char* name;
  Before before;
  const char* joined;  // '?' is an id no tab has
  After after;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name; without it, the
// parameter would be printed as raw bytes.
void PrintTo(const JoinRow& row, std::ostream* os) { *os << row.name; }

class ModelJoinTabsAsSplit : public testing::TestWithParam<JoinRow> {};

TEST_P(ModelJoinTabsAsSplit, Joins) {
  const JoinRow& row = GetParam();
  TwoSpaces f;
  Arrange(f, row.before);
  const auto actions = f.m.JoinTabsAsSplit(f.Ids(row.joined), t1);
  ExpectAfter(f, actions, row.after);
}

// Letters outside the active space are dropped first: "bx?d" becomes b and d, which still make a
// split. When one tab is left, as in "ax", it is activated alone. `wake` holds only what was
// hidden before, so joining "abc" over the split "ab" wakes just c.
const JoinRow kJoinRows[] = {
    {"DuplicatesKeepFirstOccurrence", {"", false, H}, "aab", {"ab", H, "ab", "ab", 'a'}},
    {"PaneOrderIsListOrderActiveIsTabOrder", {"", false, H}, "cba", {"cba", H, "abc", "abc", 'a'}},
    {"IdsOutsideTheActiveSpaceAreDropped", {"", false, H}, "bx?d", {"bd", H, "bd", "bd", 'b'}},
    {"OneLeftIsActivatedAlone", {"", false, H}, "ax", {"", H, "a", "a", 'a'}},
    {"ReplacesShownTabs", {"d", false, H}, "ab", {"ab", H, "ab", "ab", 'a'}},
    {"AlreadyShownMembersAreNotWoken", {"ab", true, H}, "abc", {"abc", H, "abc", "c", 'a'}},
    {"KeepsTheOrientationOfTheFormerSplit", {"ab", true, V}, "cd", {"cd", V, "cd", "cd", 'c'}},
    // The one joined tab is the pane the user chose: commands act on it.
    {"OneLeftThatIsAMemberShowsTheWholeSplit", {"ab", true, V}, "bx", {"ab", V, "ab", "", 'b'}},
    {"OneLeftThatIsNoMemberEndsTheSplit", {"ab", true, V}, "cx", {"", H, "c", "c", 'c'}},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores, without spaces.
INSTANTIATE_TEST_SUITE_P(Rows, ModelJoinTabsAsSplit, testing::ValuesIn(kJoinRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelJoinTabsAsSplitNone, NothingLeftChangesNothing) {
  // None of these strings leaves a tab to join, and the split set up in each round must survive
  // untouched, orientation included.
  for (const char* joined : {"", "x", "x?", "??"}) {
    SCOPED_TRACE(joined);
    TwoSpaces f;
    f.ShowSplit("ab", t0, V);
    const std::string before = Snapshot(f.m);
    EXPECT_TRUE(f.m.JoinTabsAsSplit(f.Ids(joined), t1).Empty());
    EXPECT_EQ(Snapshot(f.m), before);
  }
}

// ---- SplitWith ----

struct SplitWithRow {
  const char* name;
  Before before;
  char dropped;
  SplitOrientation orientation;
  bool atFront;
  After after;
};

void PrintTo(const SplitWithRow& row, std::ostream* os) { *os << row.name; }

class ModelSplitWith : public testing::TestWithParam<SplitWithRow> {};

TEST_P(ModelSplitWith, Drops) {
  const SplitWithRow& row = GetParam();
  TwoSpaces f;
  Arrange(f, row.before);
  const auto actions = f.m.SplitWith(f.Id(row.dropped), row.orientation, row.atFront, t1);
  ExpectAfter(f, actions, row.after);
}

// The tab shown before stays the active one: dropping c in front of a gives the split "ca" with a
// active and c woken. A member is moved, not added twice, so c dropped at the front of "abc" gives
// "cab" and wakes nothing. With fewer than two different tabs there is no split and the given
// orientation has no effect.
const SplitWithRow kSplitWithRows[] = {
    {"OntoSingleTabAtFront", {"a", false, H}, 'c', V, true, {"ca", V, "ac", "c", 'a'}},
    {"OntoSingleTabAtEnd", {"c", false, H}, 'a', H, false, {"ca", H, "ac", "a", 'a'}},
    {"OntoSplitAtEnd", {"ab", true, H}, 'c', H, false, {"abc", H, "abc", "c", 'a'}},
    {"OntoSplitAtFront", {"bc", true, H}, 'a', H, true, {"abc", H, "abc", "a", 'a'}},
    {"MemberMovedToTheEnd", {"ab", true, H}, 'a', H, false, {"ba", H, "ab", "", 'a'}},
    {"MemberMovedToTheFront", {"abc", true, H}, 'c', H, true, {"cab", H, "abc", "", 'a'}},
    {"GivenOrientationReplacesTheOld", {"ab", true, H}, 'd', V, false, {"abd", V, "abd", "d", 'a'}},
    {"NothingShownActivatesTheTab", {"", false, H}, 'c', V, true, {"", H, "c", "c", 'c'}},
    {"DroppingTheShownTabOnItselfActivatesIt", {"b", false, H}, 'b', V, false, {"", H, "b", "", 'b'}},
};

INSTANTIATE_TEST_SUITE_P(Rows, ModelSplitWith, testing::ValuesIn(kSplitWithRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelSplitWithIgnored, TabsOutsideTheActiveSpaceChangeNothing) {
  for (char dropped : {'x', '?'}) {
    SCOPED_TRACE(dropped);
    TwoSpaces f;
    f.m.ActivateTab(f.a, t0);
    const std::string before = Snapshot(f.m);
    EXPECT_TRUE(f.m.SplitWith(f.Id(dropped), V, true, t1).Empty());
    EXPECT_EQ(Snapshot(f.m), before);
  }
}

TEST(ModelSplitWithIgnored, NoActiveSpaceGivesNoActions) {
  // This model has no spaces at all, so both calls must return before they reach for an active
  // space, whatever the identifiers are.
  BrowserState m;
  EXPECT_TRUE(m.SplitWith(1, V, true, t1).Empty());
  EXPECT_TRUE(m.JoinTabsAsSplit({1, 2}, t1).Empty());
}

// ---- ToggleSplitOrientation ----

TEST(ModelToggleSplitOrientation, FlipsOnlyTheActiveSpacesSplitAndShowsNothing) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, t0);
  // Set directly, not through an operation, because only its orientation is looked at. The active
  // space shows a alone, so the toggle must report false although a split exists elsewhere.
  f.Second().split = SplitView{{f.x, f.x}, H};  // not the active space's split
  EXPECT_FALSE(f.m.ToggleSplitOrientation());
  EXPECT_EQ(f.Second().split->orientation, H);

  f.ShowSplit("ab", t0);
  const std::string shown = f.VisibleL();
  EXPECT_TRUE(f.m.ToggleSplitOrientation());
  EXPECT_EQ(f.Active().split->orientation, V);
  EXPECT_TRUE(f.m.ToggleSplitOrientation());
  EXPECT_EQ(f.Active().split->orientation, H);
  EXPECT_EQ(f.SplitL(f.Active()), "ab");
  EXPECT_EQ(f.VisibleL(), shown);
  EXPECT_EQ(f.Second().split->orientation, H);
}

// ---- UndoSplit ----

TEST(ModelUndoSplit, KeepsTheActiveTabElseTheFirstPane) {
  struct Row {
    const char* name;
    const char* split;
    bool clearActive;
    char kept;
  };
  // In "ca" the first pane is c, while the active tab is a, the first in tab order. The two rules
  // therefore keep different tabs and cannot pass for each other.
  const Row rows[] = {
      {"active tab kept", "ca", false, 'a'},
      {"first pane kept without active tab", "ca", true, 'c'},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TwoSpaces f;
    f.ShowSplit(row.split, t0, V);
    // Cleared by hand after the split is shown, to reach the case where the first pane has to be
    // chosen.
    if (row.clearActive) f.Active().activeTabId.reset();
    const auto actions = f.m.UndoSplit(t1);
    EXPECT_FALSE(f.Active().split.has_value());
    EXPECT_EQ(f.VisibleL(), std::string(1, row.kept));
    EXPECT_EQ(f.ActiveL(f.Active()), row.kept);
    // The kept tab was shown already; the other pane is hidden with its clock started.
    EXPECT_TRUE(actions.Empty());
    for (char l : std::string(row.split)) {
      // Holds for the kept tab and the hidden one alike: both carry the time of the undo instead
      // of t0, and both remain loaded.
      EXPECT_EQ(f.T(l).lastActive, t1) << l;
      EXPECT_EQ(f.T(l).state, TabState::Loaded) << l;
    }
  }
}

TEST(ModelUndoSplit, WithoutSplitNothingHappens) {
  TwoSpaces f;
  // Two tabs are visible together but without a split, so it is the missing split, not the number
  // of shown tabs, that makes the call do nothing.
  f.m.ShowTabs(f.Ids("ab"), t0);
  const std::string before = Snapshot(f.m);
  EXPECT_TRUE(f.m.UndoSplit(t1).Empty());
  EXPECT_EQ(Snapshot(f.m), before);
}

}  // namespace
}  // namespace zelm
