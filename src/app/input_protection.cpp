#include "app/input_protection.h"

#include <algorithm>
#include <utility>

namespace zelm {
namespace {

// An event that seems older than this is no late event but a clock that
// jumped (the window system's time wraps after 49 days): it is taken as
// made when handled, and the offset starts again from it.
constexpr SteadyNanos kClockJumpNanos = 60'000'000'000;

}  // namespace

SteadyNanos InputClock::WhenMade(std::uint64_t eventMillis, SteadyNanos handledAt) {
  if (eventMillis == 0) return handledAt;
  const auto stamped = static_cast<SteadyNanos>(eventMillis) * 1'000'000;
  const SteadyNanos observed = handledAt - stamped;
  if (!offset_ || observed < *offset_ || observed - *offset_ > kClockJumpNanos) offset_ = observed;
  return stamped + *offset_;
}

void PromptInputGuard::Shown() {
  shownAt_ = clock_ ? clock_() : 0;
  pressTaken_ = false;
}

bool PromptInputGuard::Takes(const UserInput& input) {
  const bool settled = shownAt_ && input.madeAt >= *shownAt_ + kPromptInputDelayNanos;
  switch (input.kind) {
    case InputKind::Release: return std::exchange(pressTaken_, false);
    case InputKind::Press:
    case InputKind::SecondPress: {
      // A run of quick clicks counts as one gesture begun before the
      // prompt, however long it goes on.
      const bool hurried = lastPress_ && input.madeAt - *lastPress_ < kPromptInputDelayNanos;
      lastPress_ = std::max(lastPress_.value_or(input.madeAt), input.madeAt);
      pressTaken_ = input.kind == InputKind::Press && settled && !hurried;
      return pressTaken_;
    }
    case InputKind::Key: return settled;
    case InputKind::RepeatedKey: return false;
  }
  return false;
}

}  // namespace zelm
