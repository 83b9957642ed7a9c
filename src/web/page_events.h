// Everyday page behaviours the engine raises on its own: a page asking for
// a new window, a file to save, a permission, fullscreen, a renderer that
// died, a certificate or sign-in question, a script dialog. Each is a
// stored callback in one set per page, installed once when the page is set
// up; an empty callback means the browser leaves the event to the engine's
// own refusal. Callbacks run on the UI thread, never from inside a call the
// browser made.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zelm {

class WebController;

// The page asks for a new window: a link with a target, window.open, a
// middle-click or Ctrl+click on a link, the page menu's open-link actions.
struct NewWindowRequest {
  std::u16string url;
  // The user asked for it to open behind the page (middle-click,
  // Ctrl+click, the menu's "new tab"); otherwise it takes the view.
  bool background = false;
  // Started by a user gesture (a click, a key); the engine's pop-up rule.
  bool userInitiated = false;
  // Makes the new page already holding the request, in the opener's
  // profile, so window.opener and postMessage reach it. Only callable while
  // the event runs (the engine forgets the request after it); null when the
  // page could not be made. A request never opened is refused.
  std::function<std::unique_ptr<WebController>()> open;
};

// A script dialog the page opens (alert, confirm, prompt) or the engine's
// question before the page is left (a beforeunload handler asked for it).
enum class ScriptDialogKind { Alert, Confirm, Prompt, LeavePage };

struct ScriptDialog {
  ScriptDialogKind kind = ScriptDialogKind::Alert;
  std::u16string origin;  // the asking page's origin, as the engine gives it
  std::u16string message;
  std::u16string defaultText;  // what a prompt's field starts with
};

struct ScriptDialogAnswer {
  bool accepted = false;  // OK (an alert's only button), or leaving the page
  std::u16string text;    // what the prompt's field held when accepted
};

struct PageEvents {
  // New windows and the page's own life (close, crash, script dialogs).
  std::function<void(NewWindowRequest& request)> newWindowRequested;
  // The page asked to close its window (window.close()).
  std::function<void()> closeRequested;
  // The page's renderer process ended (crashed, killed, out of memory).
  std::function<void()> renderProcessGone;
  // Asked while the page waits (the engine holds its script until the
  // answer returns).
  std::function<ScriptDialogAnswer(const ScriptDialog& dialog)> scriptDialog;

  // Downloads.

  // Permissions, fullscreen, certificates and sign-in.
};

}  // namespace zelm
