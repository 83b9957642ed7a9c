// The web engine as the browser sees it: one shared environment per
// process, and per tab a controller (the native view: visibility, bounds,
// close) that owns a web view (the page: settings, scripts, events,
// navigation). This is the whole surface the host uses; an adapter maps it
// onto the real engine and a fake drives it in tests.
//
// Rules every implementation keeps:
// - Everything runs on the UI thread. Completions and events are delivered
//   later through the event loop, never from inside the call that started
//   them, unless stated otherwise.
// - Optional capabilities (colour scheme, memory target, suspension,
//   in-private controllers) are looked up with a Query* call at each use;
//   nullptr means the engine does not offer them and the step is skipped.
// - Scripts name the world they run in. The browser's own scripts run in an
//   isolated world that page code cannot reach; the engine reports for each
//   page message which world posted it, so a page cannot forge one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "web/page_events.h"
#include "web/resource_type.h"

namespace zelm {

// The native parent of every web view (the main window). Opaque to the core.
using WindowHandle = void*;

enum class ScriptWorld : std::int32_t {
  Page = 0,      // the page's own JavaScript world
  Isolated = 1,  // the browser's world: shares the DOM, not the globals
};

enum class PreferredColorScheme : std::int32_t { Light = 1, Dark = 2 };
enum class MemoryUsageTargetLevel : std::int32_t { Normal = 0, Low = 1 };
// Which requests a resource filter sees; the host always asks for all of
// them, top-level navigations included.
enum class WebResourceContext : std::int32_t { All = 0 };

// A synthetic answer to a request; the request never reaches the network.
struct WebResourceResponse {
  std::int32_t statusCode = 0;
  std::u16string reasonPhrase;
  std::u16string headers;
};

// One outgoing request, as handed to the resource handler.
class WebResourceRequest {
 public:
  virtual ~WebResourceRequest() = default;
  // The request's URI; nullopt when it cannot be read.
  virtual std::optional<std::u16string> Uri() = 0;
  // What the request loads.
  virtual ResourceType Type() = 0;
  // The page or frame that made the request (for a top-level navigation,
  // the page itself); nullopt when unknown.
  virtual std::optional<std::u16string> FrameUri() = 0;
  virtual void SetResponse(const WebResourceResponse& response) = 0;
};

// A string posted by a page script with window.chrome.webview.postMessage.
struct WebMessage {
  std::optional<std::u16string> text;  // nullopt when the message is not a string
  ScriptWorld world = ScriptWorld::Page;  // the world whose script posted it
};

// What one step of a find in page found: the match now active (1-based, 0
// when none is) and how many the page holds.
struct FindResult {
  std::int32_t activeMatch = 0;
  std::int32_t matches = 0;
  bool operator==(const FindResult&) const = default;
};

class WebView;

using SenderHandler = std::function<void(WebView& sender)>;
using NavigationCompletedHandler = std::function<void(WebView& sender, bool success)>;
using WebMessageHandler = std::function<void(WebView& sender, const WebMessage& message)>;
using WebResourceRequestedHandler =
    std::function<void(WebView& sender, WebResourceRequest& request)>;
// `loading` is false once the load ended (finished, failed or stopped);
// `percent` is how far it got, 0 to 100.
using LoadProgressHandler = std::function<void(WebView& sender, bool loading, std::int32_t percent)>;
using FindCompletion = std::function<void(const FindResult& result)>;
using FileCompletion = std::function<void(bool written)>;

class WebViewSettings {
 public:
  virtual ~WebViewSettings() = default;
  virtual void SetAreDevToolsEnabled(bool enabled) = 0;
  virtual void SetIsStatusBarEnabled(bool enabled) = 0;
  virtual void SetAreDefaultContextMenusEnabled(bool enabled) = 0;
};

class WebProfile {
 public:
  virtual ~WebProfile() = default;
  virtual void SetPreferredColorScheme(PreferredColorScheme scheme) = 0;
};

// Optional: the profile of a web view, for its colour scheme.
class WebViewProfileAccess {
 public:
  virtual ~WebViewProfileAccess() = default;
  virtual WebProfile* Profile() = 0;  // nullptr when it cannot be read
};

// Optional: how hard the engine should try to keep a web view small.
class WebViewMemoryTarget {
 public:
  virtual ~WebViewMemoryTarget() = default;
  virtual void SetMemoryUsageTargetLevel(MemoryUsageTargetLevel level) = 0;
};

// Optional: pausing a hidden web view's scripts and timers.
class WebViewSuspension {
 public:
  virtual ~WebViewSuspension() = default;
  // `done` receives whether the web view is now suspended.
  virtual void TrySuspend(std::function<void(bool suspended)> done) = 0;
  // Ends a hidden page's renderer and gives its memory back; the engine
  // keeps the page's history and state, and Resume loads it again where it
  // was. False when the engine keeps the page (a shown one, for example).
  virtual bool Discard() = 0;
  virtual void Resume() = 0;
};

// The page of one controller. Owned by its controller; valid until the
// controller is destroyed.
class WebView {
 public:
  virtual ~WebView() = default;

  virtual WebViewSettings* Settings() = 0;  // nullptr when the query fails
  virtual WebViewProfileAccess* QueryProfileAccess() = 0;
  virtual WebViewMemoryTarget* QueryMemoryTarget() = 0;
  virtual WebViewSuspension* QuerySuspension() = 0;

  // Requests matching the pattern ("*" for all) raise the resource handler.
  virtual void AddWebResourceRequestedFilter(std::u16string_view uriPattern,
                                             WebResourceContext context) = 0;
  // Runs first in every new document of this web view, in the given world.
  virtual void AddScriptToExecuteOnDocumentCreated(std::u16string_view script,
                                                   ScriptWorld world) = 0;

  // Handlers stay registered for the life of the web view.
  virtual void AddWebResourceRequestedHandler(WebResourceRequestedHandler handler) = 0;
  virtual void AddWebMessageReceivedHandler(WebMessageHandler handler) = 0;
  virtual void AddNavigationCompletedHandler(NavigationCompletedHandler handler) = 0;
  virtual void AddDocumentTitleChangedHandler(SenderHandler handler) = 0;
  virtual void AddSourceChangedHandler(SenderHandler handler) = 0;
  virtual void AddLoadProgressHandler(LoadProgressHandler handler) = 0;
  // Replaces the page's set of behaviour events (see page_events.h).
  virtual void SetPageEvents(PageEvents events) = 0;

  virtual void Navigate(std::u16string_view uri) = 0;
  // The page's back/forward list with each entry's state (scroll position,
  // form contents), in the engine's own serialized form; nullopt when it
  // cannot be read. Only the same engine reads it back.
  virtual std::optional<std::string> SaveHistory() = 0;
  // Replaces the page's history with one from SaveHistory and loads its
  // current entry in place of a navigation; false when the data is refused.
  virtual bool RestoreHistory(std::string_view saved) = 0;
  // Runs a script in the current document; its result is not reported.
  virtual void ExecuteScript(std::u16string_view script, ScriptWorld world) = 0;
  // nullopt when the value cannot be read.
  virtual std::optional<std::u16string> Source() = 0;
  virtual std::optional<std::u16string> DocumentTitle() = 0;
  virtual std::optional<bool> CanGoBack() = 0;
  virtual void GoBack() = 0;
  virtual std::optional<bool> CanGoForward() = 0;
  virtual void GoForward() = 0;
  virtual void Reload() = 0;
  // Ends the load under way; a page that is not loading is left alone.
  virtual void Stop() = 0;
  // Asks the page to close: its beforeunload handler runs (the engine may
  // ask the user through the script dialog event) and closeRequested
  // follows when it may close; nothing follows when the user stays.
  virtual void RequestClose() = 0;

  // Highlights the matches of `text` (ignoring case) and moves to the next
  // one, or the previous one when `backward`; the same text again steps on.
  // Empty text ends the search and clears the highlight (no completion).
  virtual void FindText(std::u16string_view text, bool backward, FindCompletion done) = 0;
  // 1.0 is the page's own size.
  virtual void SetZoomFactor(double factor) = 0;
  // Writes the page as a PDF to `path` (UTF-8); `done` says whether it was
  // written.
  virtual void PrintToPdf(const std::string& path, FileCompletion done) = 0;
  // Writes the page with everything it shows (its resources in a folder
  // beside it) to `path` (UTF-8).
  virtual void SaveCompletePage(const std::string& path, FileCompletion done) = 0;
};

// The native view of one web view. Destroying the object only releases it;
// Close ends the web view and lets the engine free its processes.
class WebController {
 public:
  virtual ~WebController() = default;
  virtual WebView* CoreWebView() = 0;  // nullptr when it cannot be obtained
  virtual void SetIsVisible(bool visible) = 0;
  virtual void SetBounds(const Rect& bounds) = 0;
  // Gives the keyboard to the page.
  virtual void MoveFocus() = 0;
  virtual void Close() = 0;
};

// A null controller means the creation failed.
using ControllerCompletion = std::function<void(std::unique_ptr<WebController> controller)>;

class ControllerOptions {
 public:
  virtual ~ControllerOptions() = default;
  virtual void SetIsInPrivateModeEnabled(bool enabled) = 0;
};

// Optional: controllers whose profile keeps nothing (private windows).
class InPrivateControllerSupport {
 public:
  virtual ~InPrivateControllerSupport() = default;
  virtual std::unique_ptr<ControllerOptions> CreateControllerOptions() = 0;  // nullptr on failure
  virtual void CreateControllerWithOptions(WindowHandle parent, const ControllerOptions& options,
                                           ControllerCompletion done) = 0;
};

class WebEnvironment {
 public:
  virtual ~WebEnvironment() = default;
  virtual void CreateController(WindowHandle parent, ControllerCompletion done) = 0;
  virtual InPrivateControllerSupport* QueryInPrivateSupport() = 0;
  // nullopt when the engine cannot make the response.
  virtual std::optional<WebResourceResponse> CreateWebResourceResponse(
      std::int32_t statusCode, std::u16string_view reasonPhrase, std::u16string_view headers) = 0;
  // Receives every notification a site shows, from any web view.
  virtual void SetNotificationHandler(std::function<void(const PageNotification&)> handler) = 0;
};

struct EnvironmentOptions {
  // Engine command-line switches; they apply to the whole environment.
  std::u16string additionalBrowserArguments;
};

// A null environment means the creation failed.
using EnvironmentCompletion = std::function<void(std::unique_ptr<WebEnvironment> environment)>;

// The loader: the one entry point into the engine.
class WebEngine {
 public:
  virtual ~WebEngine() = default;
  // Starts creating the shared environment with its data under
  // `userDataFolder`. Returns false when the call failed at once; `done` is
  // then never called.
  virtual bool CreateEnvironment(const std::string& userDataFolder,
                                 const std::optional<EnvironmentOptions>& options,
                                 EnvironmentCompletion done) = 0;
};

}  // namespace zelm
