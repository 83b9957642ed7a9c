// The rule every prompt takes input by: only once it has been on screen for
// a moment, only from a press made after that, never from the second half
// of a double-click or a held key; and the clock that says when an event
// was made rather than when the browser got round to it.
#include <gtest/gtest.h>

#include <vector>

#include "app/input_protection.h"

namespace zelm {
namespace {

constexpr SteadyNanos kMs = 1'000'000;

TEST(PromptInputGuardTest, APromptTakesOnlyInputMadeWellAfterItAppeared) {
  struct Step {
    InputKind kind;
    SteadyNanos atMs;  // after the prompt appeared (negative: before)
  };
  struct Row {
    const char* name;
    std::vector<Step> before;  // earlier input the prompt saw
    Step input;
    bool taken;
  };
  const Row rows[] = {
      {"a press made before it appeared, handled after", {}, {InputKind::Press, -30}, false},
      {"a press during the delay", {}, {InputKind::Press, 250}, false},
      {"a double-click's second half, even late", {}, {InputKind::SecondPress, 900}, false},
      {"a key during the delay", {}, {InputKind::Key, 300}, false},
      {"a held key repeating, even late", {}, {InputKind::RepeatedKey, 2000}, false},
      {"a third quick click right after the delay", {{InputKind::SecondPress, 250}}, {InputKind::Press, 600}, false},
      {"a release whose press was refused", {{InputKind::Press, 200}}, {InputKind::Release, 800}, false},
      {"a press after the delay", {}, {InputKind::Press, 500}, true},
      {"a press after a pause following refused ones", {{InputKind::Press, 100}}, {InputKind::Press, 700}, true},
      {"a key after the delay", {}, {InputKind::Key, 650}, true},
      {"the release of a press that was taken", {{InputKind::Press, 700}}, {InputKind::Release, 760}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SteadyNanos now = 10'000 * kMs;
    PromptInputGuard guard([&now] { return now; });
    const SteadyNanos shown = now;
    guard.Shown();
    for (const Step& step : row.before) guard.Takes({step.kind, shown + step.atMs * kMs});
    now = shown + (row.input.atMs + 5) * kMs;
    EXPECT_EQ(guard.Takes({row.input.kind, shown + row.input.atMs * kMs}), row.taken);
  }
}

TEST(PromptInputGuardTest, ANewQuestionOnTheSamePromptStartsTheDelayAgain) {
  SteadyNanos now = 0;
  PromptInputGuard guard([&now] { return now; });
  EXPECT_FALSE(guard.Takes({InputKind::Press, 5'000 * kMs})) << "nothing is taken before the prompt shows";
  now = 10'000 * kMs;
  guard.Shown();
  EXPECT_TRUE(guard.Takes({InputKind::Press, now + 600 * kMs}));
  // The answer brings the next question up at the same place: the delay
  // starts again, and clicks in quick succession stay refused however long
  // they go on.
  now += 650 * kMs;
  guard.Shown();
  EXPECT_FALSE(guard.Takes({InputKind::Key, now + 200 * kMs}));
  EXPECT_FALSE(guard.Takes({InputKind::Press, now + 300 * kMs}));
  EXPECT_FALSE(guard.Takes({InputKind::Press, now + 700 * kMs})) << "400 ms after the last press";
  EXPECT_FALSE(guard.Takes({InputKind::Press, now + 1'000 * kMs})) << "300 ms after the last press";
  EXPECT_TRUE(guard.Takes({InputKind::Press, now + 1'600 * kMs}));
}

TEST(InputClockTest, AnEventIsJudgedByWhenItWasMadeNotWhenItWasHandled) {
  InputClock clock;
  // The window system counts milliseconds from a start of its own, and
  // wraps at 2^32.
  const std::uint64_t stamp = 4'294'000'000;
  const SteadyNanos steady = 7'000 * kMs;
  const auto at = [&](std::uint64_t ms) { return steady + static_cast<SteadyNanos>(ms - stamp) * kMs; };
  // Handled 2 ms after it was made: the offset is learnt from it.
  EXPECT_EQ(clock.WhenMade(stamp + 1'000, at(stamp + 1'002)), at(stamp + 1'002));
  // Handled 800 ms late (a busy browser): judged by its own stamp.
  EXPECT_EQ(clock.WhenMade(stamp + 2'000, at(stamp + 2'800)), at(stamp + 2'002));
  // A quicker handling corrects the offset from then on.
  EXPECT_EQ(clock.WhenMade(stamp + 3'000, at(stamp + 3'000)), at(stamp + 3'000));
  EXPECT_EQ(clock.WhenMade(stamp + 4'000, at(stamp + 4'500)), at(stamp + 4'000));
  // Unstamped events count from their handling.
  EXPECT_EQ(clock.WhenMade(0, at(stamp + 5'000)), at(stamp + 5'000));
  // The stamps wrapped: no event is days old, so the offset is learnt anew.
  const SteadyNanos wrapped = at(stamp + 6'000);
  EXPECT_EQ(clock.WhenMade(10, wrapped), wrapped);
  EXPECT_EQ(clock.WhenMade(510, wrapped + 900 * kMs), wrapped + 500 * kMs);
}

}  // namespace
}  // namespace zelm
