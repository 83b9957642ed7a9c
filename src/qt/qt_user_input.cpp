#include "qt/qt_user_input.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <chrono>

namespace zelm {

std::optional<UserInput> UserInputOf(const QEvent& event) {
  std::optional<InputKind> kind;
  switch (event.type()) {
    case QEvent::MouseButtonPress: kind = InputKind::Press; break;
    case QEvent::MouseButtonDblClick: kind = InputKind::SecondPress; break;
    case QEvent::MouseButtonRelease: kind = InputKind::Release; break;
    case QEvent::KeyPress:
      kind = static_cast<const QKeyEvent&>(event).isAutoRepeat() ? InputKind::RepeatedKey : InputKind::Key;
      break;
    default: return std::nullopt;
  }
  static InputClock clock;
  const SteadyNanos handled =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  return UserInput{*kind, clock.WhenMade(static_cast<const QInputEvent&>(event).timestamp(), handled)};
}

}  // namespace zelm
