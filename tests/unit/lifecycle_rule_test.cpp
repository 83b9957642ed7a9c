// The idle rule: which hidden tabs of the active space are put into light
// sleep or unloaded, at the exact idle-time boundaries.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "model/browser_state.h"
#include "model_test_support.h"

namespace zelm {
namespace {

using modeltest::kSecond;
using modeltest::TwoSpaces;

constexpr SteadyNanos kBase = 5000 * kSecond;  // when the subject tab was hidden
constexpr LifecycleSettings kDefaults{180, 600, true, false};

TEST(ModelLifecycleSettings, DefaultsAndTheirGroup) {
  const AppSettings s;
  EXPECT_TRUE(s.ultraLightMode);
  EXPECT_TRUE(s.adblockEnabled);
  EXPECT_TRUE(s.persistTabsOutsideFolders);
  EXPECT_EQ(s.theme, Theme::Light);
  EXPECT_EQ(s.tabBarPosition, TabBarPosition::Left);
  EXPECT_TRUE(s.sidebarVisible);
  EXPECT_EQ(s.sidebarWidth, 244);
  EXPECT_EQ(s.horizontalBarHeight, 42);
  const LifecycleSettings g = s.Lifecycle();
  EXPECT_EQ(g.lightSleepSeconds, 180);
  EXPECT_EQ(g.unloadSeconds, 600);
  EXPECT_TRUE(g.pinsAllowLightSleep);
  EXPECT_FALSE(g.pinsAllowUnload);

  AppSettings changed;
  changed.lightSleepSeconds = 11;
  changed.unloadSeconds = 31;
  changed.pinsAllowLightSleep = false;
  changed.pinsAllowUnload = true;
  const LifecycleSettings c = changed.Lifecycle();
  EXPECT_EQ(c.lightSleepSeconds, 11);
  EXPECT_EQ(c.unloadSeconds, 31);
  EXPECT_FALSE(c.pinsAllowLightSleep);
  EXPECT_TRUE(c.pinsAllowUnload);
}

// One hidden (or visible) tab of the active space, idle for a given time.
struct IdleRow {
  const char* name;
  bool pinned;
  TabState state;
  bool visible;
  SteadyNanos idle;
  LifecycleSettings settings;
  TabState expected;
  bool keepActive = false;
};

void PrintTo(const IdleRow& row, std::ostream* os) { *os << row.name; }

class ModelEvaluateLifecycle : public testing::TestWithParam<IdleRow> {};

TEST_P(ModelEvaluateLifecycle, SingleTab) {
  const IdleRow& row = GetParam();
  TwoSpaces f;
  f.m.ActivateTab(f.a, kBase - 10 * kSecond);
  Tab& t = f.T('c');
  t.pinned = row.pinned;
  t.state = row.state;
  t.visible = row.visible;
  t.keepActive = row.keepActive;
  t.lastActive = kBase;

  const auto actions = f.m.EvaluateLifecycle(kBase + row.idle, row.settings);

  EXPECT_EQ(t.state, row.expected);
  const bool slept = row.expected == TabState::LightSleep && row.state != TabState::LightSleep;
  const bool unloaded = row.expected == TabState::Unloaded && row.state != TabState::Unloaded;
  EXPECT_EQ(f.L(actions.lightSleep), slept ? "c" : "");
  EXPECT_EQ(f.L(actions.unload), unloaded ? "c" : "");
  EXPECT_TRUE(actions.wake.empty());
  // The rule only changes states.
  EXPECT_EQ(t.lastActive, kBase);
  EXPECT_EQ(t.visible, row.visible);
  // The shown tab, hidden for no time at all, is never chosen.
  EXPECT_EQ(f.T('a').state, TabState::Loaded);
}

constexpr SteadyNanos S = kSecond;
constexpr SteadyNanos kLong = 1'000'000 * kSecond;
constexpr auto Loaded = TabState::Loaded;
constexpr auto Sleep = TabState::LightSleep;
constexpr auto Unloaded = TabState::Unloaded;

const IdleRow kIdleRows[] = {
    // Boundaries with the defaults; idle time is truncated to whole seconds.
    {"JustBeforeLightSleep", false, Loaded, false, 180 * S - 1, kDefaults, Loaded},
    {"AtLightSleep", false, Loaded, false, 180 * S, kDefaults, Sleep},
    {"JustBeforeUnloadSleeps", false, Loaded, false, 600 * S - 1, kDefaults, Sleep},
    {"AtUnloadSkipsLightSleep", false, Loaded, false, 600 * S, kDefaults, Unloaded},
    {"SleepingJustBeforeUnloadStays", false, Sleep, false, 600 * S - 1, kDefaults, Sleep},
    {"SleepingAtUnload", false, Sleep, false, 600 * S, kDefaults, Unloaded},
    {"FractionIsDropped", false, Loaded, false, 180 * S + 999'999'999, {181, 600, true, false}, Loaded},
    {"ClockBeforeLastActive", false, Loaded, false, -1000 * S, kDefaults, Loaded},
    // Tabs the rule never looks at.
    {"UnloadedTabSkipped", false, Unloaded, false, kLong, kDefaults, Unloaded},
    {"VisibleTabSkipped", false, Loaded, true, kLong, kDefaults, Loaded},
    {"VisiblePinnedTabSkipped", true, Loaded, true, kLong, {180, 600, true, true}, Loaded},
    // Pinned tabs.
    {"PinnedSleepsButIsNotUnloaded", true, Loaded, false, kLong, kDefaults, Sleep},
    {"PinnedSleepingStaysAsleep", true, Sleep, false, kLong, kDefaults, Sleep},
    {"PinnedWithoutLightSleepStaysLoaded", true, Loaded, false, kLong, {180, 600, false, false}, Loaded},
    {"PinnedUnloadAllowed", true, Loaded, false, 600 * S, {180, 600, true, true}, Unloaded},
    {"PinnedUnloadAllowedButNotYet", true, Loaded, false, 600 * S - 1, {180, 600, true, true}, Sleep},
    {"PinnedOnlyUnloadAllowedBeforeUnload", true, Loaded, false, 599 * S, {180, 600, false, true}, Loaded},
    {"PinnedOnlyUnloadAllowedAtUnload", true, Sleep, false, 600 * S, {180, 600, false, true}, Unloaded},
    {"UnpinnedIgnoresThePinSwitches", false, Loaded, false, 180 * S, {180, 600, false, false}, Sleep},
    // Thresholds that meet or cross: straight from loaded to unloaded.
    {"EqualThresholds", false, Loaded, false, 300 * S, {300, 300, true, false}, Unloaded},
    {"LightSleepAboveUnload", false, Loaded, false, 650 * S, {700, 600, true, false}, Unloaded},
    {"LightSleepAboveUnloadBeforeUnload", false, Loaded, false, 599 * S, {700, 600, true, false}, Loaded},
    // A threshold of zero or less switches its step off.
    {"UnloadOff", false, Loaded, false, kLong, {180, 0, true, true}, Sleep},
    {"UnloadOffSleepingStays", false, Sleep, false, kLong, {180, 0, true, true}, Sleep},
    {"LightSleepOff", false, Loaded, false, 599 * S, {0, 600, true, true}, Loaded},
    {"LightSleepOffUnloadStillOn", false, Loaded, false, 600 * S, {0, 600, true, true}, Unloaded},
    {"BothNegative", false, Loaded, false, kLong, {-5, -5, true, true}, Loaded},
    // Tabs the user keeps active ("manter ativa"), however long hidden.
    {"KeptActiveNeverSleeps", false, Loaded, false, kLong, kDefaults, Loaded, true},
    {"KeptActiveSleepingIsNotUnloaded", false, Sleep, false, kLong, kDefaults, Sleep, true},
    {"KeptActivePinnedEvenWithUnloadAllowed", true, Loaded, false, kLong, {180, 600, true, true}, Loaded, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, ModelEvaluateLifecycle, testing::ValuesIn(kIdleRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ModelEvaluateLifecycleSpace, ListsFollowTabOrderAcrossAMixOfTabs) {
  TwoSpaces f;
  const TabId p = f.m.AddTab(f.s1, u"P", u"https://p.example/", true);
  f.m.ActivateTab(f.a, 0);
  struct Setup {
    TabId id;
    TabState state;
    SteadyNanos hiddenAt;
  };
  const SteadyNanos now = kBase + 700 * kSecond;
  for (const Setup& s : {Setup{f.b, Loaded, kBase + 500 * kSecond},  // idle 200: sleep
                         Setup{f.c, Sleep, kBase},                    // idle 700: unload
                         Setup{f.d, Loaded, kBase},                   // idle 700: unload
                         Setup{p, Loaded, kBase}}) {                  // pinned: sleep
    Tab& t = *f.m.FindTab(s.id);
    t.state = s.state;
    t.lastActive = s.hiddenAt;
  }
  const auto actions = f.m.EvaluateLifecycle(now, kDefaults);
  ASSERT_EQ(actions.lightSleep, (std::vector<TabId>{f.b, p}));
  EXPECT_EQ(f.L(actions.unload), "cd");
  EXPECT_TRUE(actions.wake.empty());
  EXPECT_EQ(f.T('a').state, Loaded);

  // A second tick right away has nothing left to do.
  EXPECT_TRUE(f.m.EvaluateLifecycle(now, kDefaults).Empty());
}

TEST(ModelEvaluateLifecycleSpace, SplitPanesAreNeverChosen) {
  TwoSpaces f;
  f.ShowSplit("bd", 0);
  f.T('c').state = Loaded;  // hidden since time 0 as well
  const auto actions = f.m.EvaluateLifecycle(kLong, kDefaults);
  EXPECT_EQ(f.L(actions.unload), "c");
  EXPECT_TRUE(actions.lightSleep.empty());
  EXPECT_EQ(f.T('b').state, Loaded);
  EXPECT_EQ(f.T('d').state, Loaded);
}

TEST(ModelEvaluateLifecycleSpace, OtherSpacesAreNeverExamined) {
  TwoSpaces f;
  // A live, hidden tab in the inactive space, however old, is not the rule's business.
  f.T('x').state = Loaded;
  EXPECT_TRUE(f.m.EvaluateLifecycle(kLong, kDefaults).Empty());
  EXPECT_EQ(f.T('x').state, Loaded);

  BrowserState empty;
  EXPECT_TRUE(empty.EvaluateLifecycle(kLong, kDefaults).Empty());
}

TEST(ModelEvaluateLifecycleSpace, IdleClockStartsWhenATabIsHiddenWithFiveSecondTicks) {
  TwoSpaces f;
  f.m.ActivateTab(f.a, 0);
  const SteadyNanos hidden = kBase;
  f.m.ActivateTab(f.b, hidden);

  // Ticks every five seconds, starting two seconds after a was hidden.
  SteadyNanos firstSleepIdle = -1, firstUnloadIdle = -1;
  for (SteadyNanos idle = 2 * kSecond; idle <= 700 * kSecond; idle += 5 * kSecond) {
    const auto actions = f.m.EvaluateLifecycle(hidden + idle, kDefaults);
    EXPECT_TRUE(actions.wake.empty());
    if (!actions.lightSleep.empty()) {
      EXPECT_EQ(f.L(actions.lightSleep), "a");
      EXPECT_EQ(firstSleepIdle, -1) << "slept twice";
      firstSleepIdle = idle;
    }
    if (!actions.unload.empty()) {
      EXPECT_EQ(f.L(actions.unload), "a");
      EXPECT_EQ(firstUnloadIdle, -1) << "unloaded twice";
      firstUnloadIdle = idle;
    }
  }
  EXPECT_EQ(firstSleepIdle, 182 * kSecond);
  EXPECT_EQ(firstUnloadIdle, 602 * kSecond);
  EXPECT_EQ(f.T('a').state, Unloaded);
  EXPECT_EQ(f.T('b').state, Loaded);  // shown all along

  // Shown again, it is woken and the other tab's clock starts instead.
  const SteadyNanos back = hidden + 800 * kSecond;
  EXPECT_EQ(f.L(f.m.ActivateTab(f.a, back).wake), "a");
  EXPECT_TRUE(f.m.EvaluateLifecycle(back + 179 * kSecond, kDefaults).Empty());
  EXPECT_EQ(f.L(f.m.EvaluateLifecycle(back + 180 * kSecond, kDefaults).lightSleep), "b");
}

}  // namespace
}  // namespace zelm
