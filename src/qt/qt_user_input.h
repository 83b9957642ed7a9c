// Qt's input events as the core's input protection sees them: what kind of
// press, release or key each is, and when the user made it.
#pragma once

#include <optional>

#include "app/input_protection.h"

class QEvent;

namespace zelm {

// nullopt for an event that is no press, release or key. Every widget of
// the process reads the same clock: the window system stamps all events
// alike, and each event handled promptly sharpens what it knows of them.
std::optional<UserInput> UserInputOf(const QEvent& event);

}  // namespace zelm
