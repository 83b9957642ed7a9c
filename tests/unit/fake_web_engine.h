// A web engine for tests. It records every call, in order, in `log`, keeps
// a record of every page it made (what was navigated, shown, placed, which
// scripts it got), and completes asynchronous work (environment, pages,
// freezes) only when the test says so. It promises nothing the real
// adapter lacks: the contract tests run the same cases on both.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/engine.h"

namespace zelm::fake {

// Printable form of an ASCII UTF-16 text for logs and messages.
std::string Narrow(std::u16string_view text);

struct DocumentScript {
  std::u16string text;
  ScriptWorld world;
  ScriptFrames frames = ScriptFrames::TopOnly;
};

class FakeEngine;

// The record of one page. Lives on in the engine after the host released
// the page, so tests can look at what happened to it; the events the host
// installed are raised from here, as the engine would raise them.
class FakeView {
 public:
  FakeView(FakeEngine& engine, int number, bool inPrivate);

  const int number;      // 1 for the first page requested, ...
  const bool inPrivate;  // made off the record
  bool closed = false;
  bool released = false;  // the host dropped its page
  std::optional<bool> visible;
  std::optional<Rect> bounds;
  std::vector<std::u16string> navigations;
  // What SaveHistory hands out (set by the test), and every history given
  // to RestoreHistory, which accepts them while `acceptsHistory`.
  std::optional<std::string> history;
  std::vector<std::string> restoredHistories;
  bool acceptsHistory = true;
  std::vector<DocumentScript> documentScripts;
  std::vector<DocumentScript> executedScripts;
  bool frozen = false;  // a freeze completed and no thaw came since
  int thaws = 0;
  int discards = 0;
  bool discardable = true;  // what Discard answers
  bool audible = false;     // what IsAudible answers
  std::u16string source;    // what Url() returns
  std::u16string title;
  bool canGoBack = false, canGoForward = false;
  int backs = 0, forwards = 0, reloads = 0, stops = 0, focusMoves = 0, closeRequests = 0;
  std::vector<double> zoomFactors;
  // Every FindText call: the text and whether it went backwards. Their
  // completions wait in `findCompletions` until the test answers them.
  struct FindCall {
    std::u16string text;
    bool backward = false;
  };
  std::vector<FindCall> finds;
  std::deque<FindCompletion> findCompletions;
  // Print and SavePage: the path asked for (empty for a printer), what
  // was chosen with it, completed by the test.
  struct FileCall {
    std::string path;
    FileCompletion done;
    std::shared_ptr<const PrinterChoice> printer = {};
    SavePageFormat format = SavePageFormat::Complete;
  };
  std::vector<FileCall> pdfs, saves;
  // The events the host installed; a test may also raise one by calling
  // its member.
  PageEvents pageEvents;
  int openedBy = 0;  // the page whose request this page adopted; 0 for none

  // Events as the engine raises them: each sets the state first (url,
  // title) where the event implies it. A closed page raises nothing; an
  // event on a released one is a test failure.
  void FireSourceChanged(std::u16string_view url);
  void FireTitleChanged(std::u16string_view newTitle);
  void FireNavigationCompleted(bool success);
  // Only the isolated world can post: a page-world message never arrives.
  void FireMessage(std::optional<std::u16string> text, ScriptWorld world);
  void FireLoadProgress(bool loading, std::int32_t percent);
  // The user pressed something in the page; only a shown page gets input.
  void FireUserInput();
  // A page's new-window request, raised as the engine does. Opening it
  // makes a page at once in this page's profile (a private one stays
  // private) that already shows `url` (`openedBy` names this page); that
  // page, or null when the browser did not open the request.
  FakeView* FireNewWindow(std::u16string_view url, bool background, bool userInitiated = true);
  // Answers the oldest find still waiting.
  void AnswerFind(FindResult result);
  // Whether the host blocked the request.
  bool FireRequest(std::u16string url, std::u16string firstPartyUrl = {}, ResourceType type = ResourceType::Other);
  bool HasHandlers() const { return static_cast<bool>(pageEvents.urlChanged); }

 private:
  friend class FakePage;
  friend class FakeEngine;
  void Log(const std::string& what);
  // Whether an event may be raised now (see the Fire* rule above).
  bool Raises(const char* event);
  // What the engine does later for a navigation, a move in the history or
  // a script (see FakeEngine::RunPending).
  // Loads entry `entry` of `entries`, which become the page's history once
  // the load commits.
  void Load(std::vector<std::u16string> entries, std::size_t entry);
  void Run(std::u16string_view script, ScriptWorld world);
  void SetTitle(std::u16string text);

  FakeEngine& engine_;
  // The page's own back/forward list and where it stands in it.
  std::vector<std::u16string> entries_;
  std::size_t current_ = 0;
};

// A page the fake engine can load: its title and the resources it asks
// for (full URLs).
struct FakeSitePage {
  std::u16string title;
  std::vector<std::u16string> resources;
};

class FakeEngine final : public WebEngine {
 public:
  bool failCreateEnvironmentAtOnce = false;
  std::vector<std::string> log;
  std::vector<std::optional<EnvironmentOptions>> environmentRequests;
  std::vector<std::string> environmentFolders;
  // Every page ever requested, in request order.
  std::vector<std::shared_ptr<FakeView>> views;
  // What the environment was given for sites' notifications; a test shows
  // one by calling it.
  std::function<void(const PageNotification&)> notificationHandler;
  // What answers the browser's own scheme, as the environment was given it.
  std::function<std::optional<std::string>(std::u16string_view url)> browserSchemeHandler;
  // The pages navigations can load, by URL, and every URL a load fetched
  // (what reached the network). Loads, history moves and scripts run only
  // in RunPending; tests that raise events themselves never call it.
  std::map<std::u16string, FakeSitePage> site;
  std::vector<std::u16string> fetched;
  // Runs everything outstanding (environments, pages, freezes and the
  // work pages posted) until nothing is left, as the event loop would.
  void RunPending();

  bool CreateEnvironment(const std::string& userDataFolder,
                         const std::optional<EnvironmentOptions>& options,
                         EnvironmentCompletion done) override;

  std::size_t PendingEnvironments() const { return environmentCompletions_.size(); }
  std::size_t PendingPages() const { return pageCompletions_.size(); }
  std::size_t PendingFreezes() const { return freezeCompletions_.size(); }
  // A page made at once, as for a new window.
  std::unique_ptr<WebPage> MakePageNow(bool inPrivate, FakeView*& made);

  // Complete the oldest outstanding request of each kind.
  void CompleteEnvironment(bool success = true);
  // Returns the page the completion carried (null on failure).
  FakeView* CompletePage(bool success = true);
  void CompleteFreeze(bool success = true);

  FakeView& View(int number) { return *views.at(static_cast<std::size_t>(number - 1)); }
  // Log lines that start with `prefix`, in order.
  std::vector<std::string> LogOf(std::string_view prefix) const;

 private:
  friend class FakePage;
  friend class FakeEnvironment;
  void RequestPage(bool inPrivate, PageCompletion done);

  std::deque<EnvironmentCompletion> environmentCompletions_;
  struct PendingPage {
    std::shared_ptr<FakeView> view;
    PageCompletion done;
  };
  std::deque<PendingPage> pageCompletions_;
  struct PendingFreeze {
    std::shared_ptr<FakeView> view;
    std::function<void(bool)> done;
  };
  std::deque<PendingFreeze> freezeCompletions_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace zelm::fake
