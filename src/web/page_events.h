// Everyday page behaviours the engine raises on its own: a page asking for
// a new window, a file to save, a permission, fullscreen, a renderer that
// died, a certificate or sign-in question, a script dialog. Each is a
// stored callback in one set per page, installed once when the page is set
// up; an empty callback means the browser leaves the event to the engine's
// own refusal. Callbacks run on the UI thread, never from inside a call the
// browser made.
#pragma once

#include <functional>

namespace zelm {

struct PageEvents {
  // New windows and the page's own life (close, crash, script dialogs).

  // Downloads.

  // Permissions, fullscreen, certificates and sign-in.
};

}  // namespace zelm
