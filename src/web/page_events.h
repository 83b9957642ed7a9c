// Everything a page reports: where it is and how far its load got, what
// the browser's own scripts post, each request it makes, and the everyday
// behaviours the engine raises on its own (a new window, a file to save, a
// permission, fullscreen, a renderer that died, a certificate or sign-in
// question, a script dialog). Each is a stored callback in one set per
// page, installed once when the page is set up; an empty callback means the
// browser ignores the event, or leaves it to the engine's own refusal.
// Callbacks run on the UI thread, never from inside a call the browser
// made (requests excepted: they are asked before they leave).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "web/resource_type.h"

namespace zelm {

enum class ScriptWorld : std::int32_t {
  Page = 0,      // the page's own JavaScript world
  Isolated = 1,  // the browser's world: shares the DOM, not the globals
};

// Which frames' documents a document script runs in.
enum class ScriptFrames { TopOnly, All };

// A string posted by a script of the browser's isolated world with
// window.chrome.webview.postMessage.
struct WebMessage {
  std::optional<std::u16string> text;  // nullopt when the message is not a string
};

// One outgoing request of a page, top-level navigations included, asked
// before it leaves: setting `block` keeps it off the network and the page
// sees a failed load.
struct WebRequest {
  std::u16string url;
  ResourceType type = ResourceType::Other;
  // The page or frame that made it (a navigation is its own); empty when
  // unknown.
  std::u16string firstPartyUrl;
  bool block = false;
};

// Where a download stands, as the engine reports it. `total` is -1 while
// the size is unknown.
enum class TransferState { Running, Completed, Cancelled, Interrupted };
struct TransferProgress {
  std::int64_t received = 0;
  std::int64_t total = -1;
  TransferState state = TransferState::Running;
};

// One file the engine is about to fetch for the user. Until Accept the
// engine writes nothing, and Accept counts only inside the call that hands
// the transfer over: one not accepted by then is refused.
// Progress reaches the observer through the event loop, never from inside
// Accept or Cancel, and stops once the handle is released.
class DownloadTransfer {
 public:
  virtual ~DownloadTransfer() = default;
  virtual std::u16string Url() const = 0;
  // The name the response asked for (Content-Disposition, the link's
  // download attribute), untrusted; empty when it named none.
  virtual std::u16string SuggestedName() const = 0;
  // The engine streams the file to `path` (UTF-8) itself.
  virtual void Accept(const std::string& path, std::function<void(const TransferProgress&)> observer) = 0;
  virtual void Cancel() = 0;
  // Asks the page that started it for a new download of the same address;
  // it arrives as a new transfer. False when that page is gone.
  virtual bool Restart() = 0;
};

// What a site may ask to use. Reading the clipboard is not among them: the
// engine asks nobody for it and leaves it to a page setting, which stays off.
enum class SitePermission {
  Geolocation,
  Notifications,
  Camera,
  Microphone,
  CameraAndMicrophone,
  ScreenCapture,  // the screen, with or without its sound
  PointerLock,
};

// A site asks to use something. `answer` may be called later (once); the
// page waits until then.
struct PermissionRequest {
  std::u16string origin;  // "https://host[:port]"
  SitePermission permission = SitePermission::Geolocation;
  std::function<void(bool allowed)> answer;
};

// The page's document entered (`on`) or left fullscreen. The browser
// answers with `accept` at once; `leave` makes a page that is in fullscreen
// leave it, and does nothing once the page is gone.
struct FullscreenRequest {
  bool on = false;
  std::function<void(bool accepted)> accept;
  std::function<void()> leave;
};

// A certificate the engine does not trust. `proceed` may be called later
// (once); until then the load waits.
struct CertificateProblem {
  std::u16string url;
  std::u16string error;  // the engine's own description
  std::int32_t code = 0;  // the engine's error number (negative)
  bool mainFrame = true;
  bool overridable = true;  // the engine would take the certificate if asked to
  std::function<void(bool accept)> proceed;
};

// A server or proxy wants a user and a password. `answer` must be called
// before the event returns: nullopt cancels (the server's own 401 or 407
// page is shown).
struct SignInCredentials {
  std::u16string user;
  std::u16string password;
};
struct SignInRequest {
  std::u16string url;    // what the page was loading
  std::u16string realm;  // the server's words, never shown: the server may say anything
  std::u16string pageUrl;    // the address of the page it is for (its own load's target)
  std::u16string proxyHost;  // empty for the site itself
  std::function<void(const std::optional<SignInCredentials>& credentials)> answer;
};

// A notification a site was allowed to show. Engine-wide: the engine does
// not say which page sent it.
struct PageNotification {
  std::u16string origin;
  std::u16string title;
  std::u16string message;
};

// The page went to an address no page can show (mailto:, tel:, an
// application's own scheme), which the desktop hands to another program.
// The engine gives it to that program only when `open` is called, which
// may be later, once at most.
struct ExternalSchemeRequest {
  std::u16string url;
  std::function<void()> open;
};

class WebPage;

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
  std::function<std::unique_ptr<WebPage>()> open;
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
  // Where the page is: its address and title changed, its load moved on
  // (`loading` false once it ended however it ended; `percent` 0 to 100),
  // each navigation ended (once, with whether it succeeded).
  std::function<void(const std::u16string& url)> urlChanged;
  std::function<void(const std::u16string& title)> titleChanged;
  std::function<void(bool loading, std::int32_t percent)> loadProgress;
  std::function<void(bool success)> loadFinished;
  // A message from the browser's isolated world; page code cannot post one.
  std::function<void(const WebMessage& message)> messageReceived;
  // Every request, asked on the UI thread before it goes out.
  std::function<void(WebRequest& request)> requestStarted;

  // New windows and the page's own life (close, crash, script dialogs).
  std::function<void(NewWindowRequest& request)> newWindowRequested;
  // The page asked to close its window (window.close()).
  std::function<void()> closeRequested;
  // The page asked to be printed (window.print()); the engine prints
  // nothing by itself.
  std::function<void()> printRequested;
  // The page's renderer process ended (crashed, killed, out of memory).
  std::function<void()> renderProcessGone;
  // Asked while the page waits (the engine holds its script until the
  // answer returns).
  std::function<ScriptDialogAnswer(const ScriptDialog& dialog)> scriptDialog;

  // Downloads.
  std::function<void(std::unique_ptr<DownloadTransfer> transfer)> downloadRequested;

  // The user pressed a mouse button or a key in the page (not a held key's
  // repeats): the window system's own input, which no script can make.
  std::function<void()> userInput;
  // The page went to an address of a scheme the engine leaves to other
  // programs (see ExternalSchemeRequest).
  std::function<void(ExternalSchemeRequest request)> externalSchemeRequested;

  // Permissions, fullscreen, certificates and sign-in.
  std::function<void(PermissionRequest request)> permissionRequested;
  std::function<void(FullscreenRequest request)> fullscreenRequested;
  std::function<void(CertificateProblem problem)> certificateError;
  // Runs inside the engine's own call: the dialog is modal.
  std::function<void(SignInRequest request)> signInRequired;
};

}  // namespace zelm
