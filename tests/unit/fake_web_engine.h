// A web engine for tests. It records every call, in order, in `log`, keeps
// the state of every web view it made, and completes asynchronous work
// (environment, controllers, suspensions) only when the test says so.
#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "web/engine.h"

namespace zelm::fake {

// Printable form of an ASCII UTF-16 text for logs and messages.
std::string Narrow(std::u16string_view text);

struct Capabilities {
  bool settings = true;
  bool profile = true;
  bool memoryTarget = true;
  bool suspension = true;
  bool inPrivate = true;
  bool coreWebView = true;
  bool responses = true;  // CreateWebResourceResponse succeeds
};

struct DocumentScript {
  std::u16string text;
  ScriptWorld world;
};

class FakeEngine;

// One web view with its controller's state. Lives on in the engine after
// the host released it, so tests can look at what happened to it.
class FakeView final : public WebView,
                       public WebViewSettings,
                       public WebViewProfileAccess,
                       public WebProfile,
                       public WebViewMemoryTarget,
                       public WebViewSuspension {
 public:
  FakeView(FakeEngine& engine, int number, bool inPrivate);

  const int number;      // 1 for the first controller requested, ...
  const bool inPrivate;  // made through the in-private options
  bool closed = false;
  bool released = false;  // the host dropped its controller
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
  std::vector<MemoryUsageTargetLevel> memoryTargets;
  std::optional<PreferredColorScheme> colorScheme;
  std::optional<bool> devTools, statusBar, contextMenus;
  std::vector<std::u16string> filters;
  int resumes = 0;
  int discards = 0;
  bool discardable = true;  // what Discard answers
  std::optional<std::u16string> source;  // what Source() returns
  std::optional<std::u16string> title;
  bool canGoBack = false, canGoForward = false;
  int backs = 0, forwards = 0, reloads = 0, stops = 0, focusMoves = 0;
  std::vector<double> zoomFactors;
  // Every FindText call: the text and whether it went backwards. Their
  // completions wait in `findCompletions` until the test answers them.
  struct FindCall {
    std::u16string text;
    bool backward = false;
  };
  std::vector<FindCall> finds;
  std::deque<FindCompletion> findCompletions;
  // PrintToPdf and SaveCompletePage: the path asked for, completed by the test.
  struct FileCall {
    std::string path;
    FileCompletion done;
  };
  std::vector<FileCall> pdfs, saves;
  // The behaviour events the host installed; a test raises one by calling
  // its member.
  PageEvents pageEvents;

  // Events as the engine would raise them. Each sets the state first
  // (source, title) where the event implies it.
  void FireSourceChanged(std::u16string_view url);
  void FireTitleChanged(std::u16string_view newTitle);
  void FireNavigationCompleted(bool success);
  void FireMessage(std::optional<std::u16string> text, ScriptWorld world);
  void FireLoadProgress(bool loading, std::int32_t percent);
  // A page's new-window request, raised as the engine does. Opening it
  // makes a view at once in this view's profile (a private one stays
  // private) that already shows `url` (`openedBy` names this view); that
  // view, or null when the browser did not open the request.
  FakeView* FireNewWindow(std::u16string_view url, bool background, bool userInitiated = true);
  int openedBy = 0;  // the view whose request this view adopted; 0 for none
  // Answers the oldest find still waiting.
  void AnswerFind(FindResult result);
  // The response the handler set, if any.
  std::optional<WebResourceResponse> FireRequest(std::optional<std::u16string> uri,
                                                 std::optional<std::u16string> frameUri = std::nullopt,
                                                 ResourceType type = ResourceType::Other);
  bool HasHandlers() const { return !sourceHandlers_.empty(); }

  // WebView
  WebViewSettings* Settings() override;
  WebViewProfileAccess* QueryProfileAccess() override;
  WebViewMemoryTarget* QueryMemoryTarget() override;
  WebViewSuspension* QuerySuspension() override;
  void AddWebResourceRequestedFilter(std::u16string_view pattern, WebResourceContext) override;
  void AddScriptToExecuteOnDocumentCreated(std::u16string_view script, ScriptWorld world) override;
  void AddWebResourceRequestedHandler(WebResourceRequestedHandler handler) override;
  void AddWebMessageReceivedHandler(WebMessageHandler handler) override;
  void AddNavigationCompletedHandler(NavigationCompletedHandler handler) override;
  void AddDocumentTitleChangedHandler(SenderHandler handler) override;
  void AddSourceChangedHandler(SenderHandler handler) override;
  void AddLoadProgressHandler(LoadProgressHandler handler) override;
  void SetPageEvents(PageEvents events) override { pageEvents = std::move(events); }
  void Navigate(std::u16string_view uri) override;
  std::optional<std::string> SaveHistory() override;
  bool RestoreHistory(std::string_view saved) override;
  void ExecuteScript(std::u16string_view script, ScriptWorld world) override;
  std::optional<std::u16string> Source() override { return source; }
  std::optional<std::u16string> DocumentTitle() override { return title; }
  std::optional<bool> CanGoBack() override { return canGoBack; }
  void GoBack() override { ++backs; }
  std::optional<bool> CanGoForward() override { return canGoForward; }
  void GoForward() override { ++forwards; }
  void Reload() override { ++reloads; }
  void Stop() override;
  void RequestClose() override;
  int closeRequests = 0;
  void FindText(std::u16string_view text, bool backward, FindCompletion done) override;
  void SetZoomFactor(double factor) override;
  void PrintToPdf(const std::string& path, FileCompletion done) override;
  void SaveCompletePage(const std::string& path, FileCompletion done) override;
  // WebViewSettings
  void SetAreDevToolsEnabled(bool enabled) override { devTools = enabled; }
  void SetIsStatusBarEnabled(bool enabled) override { statusBar = enabled; }
  void SetAreDefaultContextMenusEnabled(bool enabled) override { contextMenus = enabled; }
  // WebViewProfileAccess, WebProfile
  WebProfile* Profile() override { return this; }
  void SetPreferredColorScheme(PreferredColorScheme scheme) override;
  // WebViewMemoryTarget
  void SetMemoryUsageTargetLevel(MemoryUsageTargetLevel level) override;
  // WebViewSuspension
  void TrySuspend(std::function<void(bool)> done) override;
  bool Discard() override;
  void Resume() override;

 private:
  void Log(const std::string& what);
  bool Usable(const char* event);

  FakeEngine& engine_;
  std::vector<WebResourceRequestedHandler> requestHandlers_;
  std::vector<WebMessageHandler> messageHandlers_;
  std::vector<NavigationCompletedHandler> navigationHandlers_;
  std::vector<SenderHandler> titleHandlers_;
  std::vector<SenderHandler> sourceHandlers_;
  std::vector<LoadProgressHandler> progressHandlers_;
};

class FakeEngine final : public WebEngine {
 public:
  Capabilities capabilities;
  bool failCreateEnvironmentAtOnce = false;
  std::vector<std::string> log;
  std::vector<std::optional<EnvironmentOptions>> environmentRequests;
  std::vector<std::string> environmentFolders;
  // Every web view ever requested, in request order.
  std::vector<std::shared_ptr<FakeView>> views;
  // What the environment was given for sites' notifications; a test shows
  // one by calling it.
  std::function<void(const PageNotification&)> notificationHandler;

  bool CreateEnvironment(const std::string& userDataFolder,
                         const std::optional<EnvironmentOptions>& options,
                         EnvironmentCompletion done) override;

  std::size_t PendingEnvironments() const { return environmentCompletions_.size(); }
  std::size_t PendingControllers() const { return controllerCompletions_.size(); }
  std::size_t PendingSuspensions() const { return suspendCompletions_.size(); }
  // A controller made at once, as for a new window's page.
  std::unique_ptr<WebController> MakeControllerNow(bool inPrivate, FakeView*& made);

  // Complete the oldest outstanding request of each kind.
  void CompleteEnvironment(bool success = true);
  // Returns the web view the completion carried (null on failure).
  FakeView* CompleteController(bool success = true);
  void CompleteSuspension(bool success = true);

  FakeView& View(int number) { return *views.at(static_cast<std::size_t>(number - 1)); }
  // Log lines that start with `prefix`, in order.
  std::vector<std::string> LogOf(std::string_view prefix) const;

 private:
  friend class FakeView;
  friend class FakeEnvironment;
  void RequestController(bool inPrivate, ControllerCompletion done);

  std::deque<EnvironmentCompletion> environmentCompletions_;
  struct PendingController {
    std::shared_ptr<FakeView> view;
    ControllerCompletion done;
  };
  std::deque<PendingController> controllerCompletions_;
  std::deque<std::function<void(bool)>> suspendCompletions_;
};

}  // namespace zelm::fake
