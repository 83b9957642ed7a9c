#include "qt/qt_user_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <chrono>

namespace zelm {

SteadyNanos SteadyClockNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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
  return UserInput{*kind, clock.WhenMade(static_cast<const QInputEvent&>(event).timestamp(), SteadyClockNow())};
}

GuardedWindowInput::GuardedWindowInput(QWidget& window) : window_(&window) {
  // Before any of the window's own widgets see the events.
  qApp->installEventFilter(this);
  if (window.isVisible()) guard_.Shown();
}

GuardedWindowInput::~GuardedWindowInput() { qApp->removeEventFilter(this); }

bool GuardedWindowInput::eventFilter(QObject* watched, QEvent* event) {
  if (!window_ || !watched->isWidgetType()) return QObject::eventFilter(watched, event);
  auto* widget = static_cast<QWidget*>(watched);
  if (widget != window_ && !window_->isAncestorOf(widget)) return QObject::eventFilter(watched, event);
  if (widget == window_ && event->type() == QEvent::Show) guard_.Shown();
  const std::optional<UserInput> input = UserInputOf(*event);
  if (input && !guard_.Takes(*input)) return true;
  return QObject::eventFilter(watched, event);
}

}  // namespace zelm
