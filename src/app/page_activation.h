// What a page may do unasked only right after the user touched it. The
// engine's own rule for such things (a pop-up, fullscreen, opening another
// program) is the user activation: a press or a key in the page makes it
// active for a few seconds. Here each such input lets the page do one
// thing, once, within that time; the next thing needs the next input.
#pragma once

#include <functional>
#include <optional>
#include <unordered_map>

#include "model/browser_state.h"

namespace zelm {

// As long as the engine's user activation lasts.
inline constexpr SteadyNanos kUserActivationNanos = 5'000'000'000;

class PageActivation {
 public:
  explicit PageActivation(std::function<SteadyNanos()> clock) : clock_(std::move(clock)) {}

  // The user pressed a button or a key in the tab's page.
  void OnUserInput(TabId tab);
  // Whether the tab's page holds an input made within kUserActivationNanos
  // that nothing has used yet; uses it.
  bool TakeGesture(TabId tab);
  // Drops what is known of tabs for which `gone` is true.
  void Forget(const std::function<bool(TabId)>& gone);

 private:
  struct Input {
    SteadyNanos at = 0;
    bool used = false;
  };
  SteadyNanos Now() const { return clock_ ? clock_() : 0; }

  std::function<SteadyNanos()> clock_;
  std::unordered_map<TabId, Input> inputs_;
};

}  // namespace zelm
