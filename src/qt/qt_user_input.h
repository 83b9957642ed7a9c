// Qt's input events as the core's input protection sees them: what kind of
// press, release or key each is, and when the user made it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "app/input_protection.h"

class QEvent;

namespace zelm {

// The steady clock the core's rules read, now.
SteadyNanos SteadyClockNow();

// nullopt for an event that is no press, release or key. Every widget of
// the process reads the same clock: the window system stamps all events
// alike, and each event handled promptly sharpens what it knows of them.
std::optional<UserInput> UserInputOf(const QEvent& event);

// Puts a whole window (a dialog and its fields and buttons) under the
// input protection while it exists: presses, releases and keys the guard
// refuses never reach it. Only for a window made of Qt's own widgets; the
// browser's drawn prompts ask their guard in the core.
class GuardedWindowInput final : public QObject {
 public:
  explicit GuardedWindowInput(QWidget& window);
  ~GuardedWindowInput() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> window_;
  PromptInputGuard guard_{SteadyClockNow};
};

}  // namespace zelm
