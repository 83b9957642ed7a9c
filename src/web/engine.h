// The web engine as the browser sees it: one shared environment per
// process and, per tab, a page (the native view with its document,
// history and scripts). This is the whole surface the host and the front
// end use; an adapter maps it onto the real engine, a fake drives it in
// tests, and the contract tests hold both to the same behaviour.
//
// Rules every implementation keeps:
// - Everything runs on the UI thread. Completions and events are delivered
//   later through the event loop, never from inside the call that started
//   them, unless stated otherwise.
// - Scripts name the world they run in. The browser's own scripts run in an
//   isolated world that page code cannot reach; only that world can post
//   messages to the browser, so a page cannot forge one.
// - Once a page is closed or released, none of its events is raised again.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "web/page_events.h"

namespace zelm {

// The native parent of every page (the main window). Opaque to the core.
using WindowHandle = void*;

// What one step of a find in page found: the match now active (1-based, 0
// when none is) and how many the page holds.
struct FindResult {
  std::int32_t activeMatch = 0;
  std::int32_t matches = 0;
  bool operator==(const FindResult&) const = default;
};

using FindCompletion = std::function<void(const FindResult& result)>;
using FileCompletion = std::function<void(bool written)>;

// The printer and page setup a print dialog chose. Only the front end that
// made it reads it; the core hands it on.
class PrinterChoice {
 public:
  virtual ~PrinterChoice() = default;
};

// Where a print goes: a PDF file at `pdfPath` (UTF-8), or, with no path,
// the chosen printer. `printer` may also carry the page setup of a PDF.
struct PrintJob {
  std::string pdfPath;
  std::shared_ptr<const PrinterChoice> printer;
};

// How a page is saved: with everything it shows (its resources in a
// folder beside it), its HTML alone, or all of it in one MHTML file.
enum class SavePageFormat { Complete, HtmlOnly, SingleFile };

// One tab's page. Destroying the object only releases it (its events stop);
// Close also ends the page and lets the engine free its processes.
class WebPage {
 public:
  virtual ~WebPage() = default;

  // Replaces the page's whole set of events (see page_events.h).
  virtual void SetEvents(PageEvents events) = 0;
  // Runs first in every new document of this page, in the given world: of
  // the top frame only, or of every frame.
  virtual void AddDocumentScript(std::u16string_view script, ScriptWorld world, ScriptFrames frames) = 0;
  // Runs a script in the current document; its result is not reported.
  virtual void ExecuteScript(std::u16string_view script, ScriptWorld world) = 0;

  virtual void Navigate(std::u16string_view url) = 0;
  // The address the page shows and its document's title; empty while it has
  // none.
  virtual std::u16string Url() const = 0;
  virtual std::u16string Title() const = 0;
  virtual bool CanGoBack() const = 0;
  virtual bool CanGoForward() const = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void Reload() = 0;
  // Ends the load under way; a page that is not loading is left alone.
  virtual void Stop() = 0;

  // The page's back/forward list with each entry's state (scroll position,
  // form contents), in the engine's own serialized form; nullopt when it
  // cannot be read. Only the same engine reads it back.
  virtual std::optional<std::string> SaveHistory() = 0;
  // Replaces the page's history with one from SaveHistory and loads its
  // current entry in place of a navigation; false when the data is refused.
  virtual bool RestoreHistory(std::string_view saved) = 0;

  // The native view: shown or hidden, where it sits in the parent window,
  // and the keyboard.
  virtual void SetVisible(bool visible) = 0;
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual void Focus() = 0;

  // Pausing a hidden page's scripts and timers: `done` receives whether the
  // page is now frozen (a shown page never is). Thaw runs it again.
  virtual void Freeze(std::function<void(bool frozen)> done) = 0;
  virtual void Thaw() = 0;
  // The page plays sound, or did a moment ago.
  virtual bool IsAudible() const = 0;
  // Ends a hidden page's renderer and gives its memory back; the engine
  // keeps the page's history and state, and Thaw loads it again where it
  // was. False when the engine keeps the page (a shown one, for example).
  virtual bool Discard() = 0;

  // Asks the page to close: its beforeunload handler runs (the engine may
  // ask the user through the script dialog event) and closeRequested
  // follows when it may close; nothing follows when the user stays.
  virtual void RequestClose() = 0;
  // Ends the page and removes its view; no event follows.
  virtual void Close() = 0;

  // Highlights the matches of `text` (ignoring case) and moves to the next
  // one, or the previous one when `backward`; the same text again steps on.
  // Empty text ends the search and clears the highlight (no completion).
  virtual void FindText(std::u16string_view text, bool backward, FindCompletion done) = 0;
  // 1.0 is the page's own size.
  virtual void SetZoomFactor(double factor) = 0;
  // Prints the page in its own print layout: as a PDF file, or on a
  // printer; `done` says whether it was written (or sent).
  virtual void Print(const PrintJob& job, FileCompletion done) = 0;
  // Writes the page to `path` (UTF-8) in the format asked for.
  virtual void SavePage(const std::string& path, SavePageFormat format, FileCompletion done) = 0;
};

// A null page means the creation failed.
using PageCompletion = std::function<void(std::unique_ptr<WebPage> page)>;

class WebEnvironment {
 public:
  virtual ~WebEnvironment() = default;
  // Makes a hidden page under `parent`. An off-the-record page (private
  // windows) keeps nothing on disk.
  virtual void CreatePage(WindowHandle parent, bool offTheRecord, PageCompletion done) = 0;
  // Receives every notification a site shows, from any page.
  virtual void SetNotificationHandler(std::function<void(const PageNotification&)> handler) = 0;
  // Answers the requests of the browser's own scripts to its own scheme
  // (kCosmeticScheme), of every page and frame, with text; nullopt fails
  // the request. No page sees these requests, and no other scheme's
  // requests reach the handler.
  virtual void SetBrowserSchemeHandler(std::function<std::optional<std::string>(std::u16string_view url)> handler) = 0;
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
