// Input protection for everything the browser draws over or beside a page
// that grants, fills or continues (login suggestions, the save bar, the
// question card, the certificate warning, the sign-in dialog). A page can
// make a prompt appear exactly where the user is about to click or type: a
// double-click whose first half opens it, a key that focuses a field whose
// list then takes the next keys. So a prompt takes a click or a key only
// once it has been on screen for kPromptInputDelayNanos, only from a press
// made after that, never from a double-click's second half or a click
// hard on the heels of another, and never from a key held down.
//
// Each prompt owns one PromptInputGuard and calls Shown whenever what it
// asks changes; the front end reports each press, release and key with the
// moment it was made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "model/browser_state.h"

namespace zelm {

// About what the big browsers wait before a prompt takes input; also the
// least gap between two presses for the second to count on its own.
inline constexpr SteadyNanos kPromptInputDelayNanos = 500'000'000;

enum class InputKind {
  Press,        // a pointer button went down
  SecondPress,  // the second press of a double-click
  Release,      // a pointer button came up
  Key,          // a key went down
  RepeatedKey,  // the key is held: the keyboard repeats it
};

struct UserInput {
  InputKind kind = InputKind::Press;
  SteadyNanos madeAt = 0;  // when the user made it, on the steady clock
};

// Maps the window system's event times (milliseconds on a clock of its
// own) onto the steady clock. An event is handled some time after it was
// made, later still when the browser is busy, and judging it by when it was
// handled would let a press made before a prompt appeared count as made
// after. The least gap between an event's time and its handling seen so far
// stands for the clocks' offset.
class InputClock {
 public:
  // When an event stamped `eventMillis` (0: unstamped) and handled at
  // `handledAt` was made; never later than `handledAt`.
  SteadyNanos WhenMade(std::uint64_t eventMillis, SteadyNanos handledAt);

 private:
  std::optional<SteadyNanos> offset_;
};

class PromptInputGuard {
 public:
  explicit PromptInputGuard(std::function<SteadyNanos()> clock) : clock_(std::move(clock)) {}

  // The prompt is on screen, or asks something new, from now on.
  void Shown();
  // Whether `input` may act on the prompt. A release acts only when its
  // press did.
  bool Takes(const UserInput& input);

 private:
  std::function<SteadyNanos()> clock_;
  std::optional<SteadyNanos> shownAt_;
  std::optional<SteadyNanos> lastPress_;
  bool pressTaken_ = false;
};

}  // namespace zelm
