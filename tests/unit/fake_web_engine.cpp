#include "fake_web_engine.h"

#include <gtest/gtest.h>

#include <utility>

namespace zelm::fake {

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

namespace {

const char* WorldName(ScriptWorld world) {
  return world == ScriptWorld::Isolated ? "isolated" : "page";
}

std::string BoundsText(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

// The fake's history format: one URL a line, then the index of the current
// entry; anything else is refused, as the engine refuses foreign data.
constexpr std::string_view kHistoryMark = "fake-history\n";

std::string SerializeHistory(const std::vector<std::u16string>& entries, std::size_t current) {
  std::string out(kHistoryMark);
  for (const std::u16string& entry : entries) out += Narrow(entry) + "\n";
  return out + std::to_string(current);
}

std::optional<std::pair<std::vector<std::u16string>, std::size_t>> ParseHistory(std::string_view saved) {
  if (!saved.starts_with(kHistoryMark)) return std::nullopt;
  saved.remove_prefix(kHistoryMark.size());
  std::vector<std::u16string> entries;
  std::size_t newline;
  while ((newline = saved.find('\n')) != std::string_view::npos) {
    entries.emplace_back(saved.begin(), saved.begin() + static_cast<std::ptrdiff_t>(newline));
    saved.remove_prefix(newline + 1);
  }
  if (entries.empty() || saved.empty() || saved.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::size_t current = std::stoul(std::string(saved));
  if (current >= entries.size()) return std::nullopt;
  return std::make_pair(std::move(entries), current);
}

}  // namespace

// The page the host holds: every call is recorded on the page's record and
// in the engine's log.
class FakePage final : public WebPage {
 public:
  FakePage(std::shared_ptr<FakeView> view, FakeEngine& engine) : view_(std::move(view)), engine_(engine) {}
  ~FakePage() override {
    view_->released = true;
    view_->Log("released");
  }

  void SetEvents(PageEvents events) override {
    view_->pageEvents = std::move(events);
    view_->Log("events");
  }
  void AddDocumentScript(std::u16string_view script, ScriptWorld world, ScriptFrames frames) override {
    view_->documentScripts.push_back({std::u16string(script), world, frames});
    view_->Log(std::string("document-script(") + WorldName(world) +
               (frames == ScriptFrames::All ? ", all frames" : "") + ")");
  }
  void ExecuteScript(std::u16string_view script, ScriptWorld world) override {
    view_->executedScripts.push_back({std::u16string(script), world});
    view_->Log(std::string("execute(") + WorldName(world) + ")");
    Post([script = std::u16string(script), world](FakeView& view) { view.Run(script, world); });
  }
  void Navigate(std::u16string_view url) override {
    view_->navigations.emplace_back(url);
    view_->Log("navigate=" + Narrow(url));
    Post([url = std::u16string(url)](FakeView& view) {
      // A new entry after the current one; what was ahead of it is gone.
      std::vector<std::u16string> entries = view.entries_;
      if (!entries.empty()) entries.resize(view.current_ + 1);
      entries.push_back(url);
      const std::size_t last = entries.size() - 1;
      view.Load(std::move(entries), last);
    });
  }
  std::u16string Url() const override { return view_->source; }
  std::u16string Title() const override { return view_->title; }
  bool CanGoBack() const override { return view_->canGoBack; }
  bool CanGoForward() const override { return view_->canGoForward; }
  void GoBack() override {
    ++view_->backs;
    Post([](FakeView& view) {
      if (view.current_ > 0 && view.current_ < view.entries_.size()) view.Load(view.entries_, view.current_ - 1);
    });
  }
  void GoForward() override {
    ++view_->forwards;
    Post([](FakeView& view) {
      if (view.current_ + 1 < view.entries_.size()) view.Load(view.entries_, view.current_ + 1);
    });
  }
  void Reload() override {
    ++view_->reloads;
    Post([](FakeView& view) {
      if (view.current_ < view.entries_.size()) view.Load(view.entries_, view.current_);
    });
  }
  void Stop() override {
    ++view_->stops;
    view_->Log("stop");
  }
  std::optional<std::string> SaveHistory() override {
    view_->Log("save-history");
    if (view_->history) return view_->history;
    if (view_->entries_.empty()) return std::nullopt;
    return SerializeHistory(view_->entries_, view_->current_);
  }
  bool RestoreHistory(std::string_view saved) override {
    view_->restoredHistories.emplace_back(saved);
    view_->Log("restore-history=" + std::string(saved) + (view_->acceptsHistory ? "" : " (refused)"));
    if (!view_->acceptsHistory) return false;
    // Histories a test made up are taken as they are; the fake's own form
    // is loaded like the engine loads its own.
    if (auto parsed = ParseHistory(saved)) {
      Post([entries = std::move(parsed->first), current = parsed->second](FakeView& view) {
        view.Load(entries, current);
      });
    } else if (saved.starts_with(kHistoryMark)) {
      return false;
    }
    return true;
  }
  void SetVisible(bool visible) override {
    view_->visible = visible;
    // A page frozen while hidden runs again as soon as it is shown.
    if (visible) view_->frozen = false;
    view_->Log(visible ? "visible=1" : "visible=0");
  }
  void SetBounds(const Rect& bounds) override {
    view_->bounds = bounds;
    view_->Log("bounds=" + BoundsText(bounds));
  }
  void Focus() override {
    ++view_->focusMoves;
    view_->Log("focus");
  }
  void Freeze(std::function<void(bool frozen)> done) override {
    engine_.freezeCompletions_.push_back({view_, std::move(done)});
    view_->Log("freeze");
  }
  void Thaw() override {
    ++view_->thaws;
    view_->frozen = false;
    view_->Log("thaw");
  }
  bool IsAudible() const override { return view_->audible; }
  bool Discard() override {
    // As the engine: a shown page keeps its renderer.
    const bool discarded = view_->discardable && !view_->visible.value_or(false);
    view_->Log(discarded ? "discard" : "discard (kept)");
    if (discarded) ++view_->discards;
    return discarded;
  }
  void RequestClose() override {
    ++view_->closeRequests;
    view_->Log("request-close");
  }
  void Close() override {
    view_->closed = true;
    view_->Log("close");
  }
  void FindText(std::u16string_view text, bool backward, FindCompletion done) override {
    view_->finds.push_back({std::u16string(text), backward});
    view_->Log("find=" + Narrow(text) + (backward ? " backward" : ""));
    // As the engine: ending a search reports nothing.
    if (!text.empty()) view_->findCompletions.push_back(std::move(done));
  }
  void SetZoomFactor(double factor) override {
    view_->zoomFactors.push_back(factor);
    view_->Log("zoom=" + std::to_string(static_cast<int>(factor * 100 + 0.5)));
  }
  void Print(const PrintJob& job, FileCompletion done) override {
    view_->pdfs.push_back({job.pdfPath, std::move(done), job.printer});
    view_->Log("pdf=" + job.pdfPath);
  }
  void SavePage(const std::string& path, SavePageFormat format, FileCompletion done) override {
    view_->saves.push_back({path, std::move(done), nullptr, format});
    view_->Log("save=" + path);
  }

 private:
  // Work the engine does later, through the event loop.
  void Post(std::function<void(FakeView&)> work) {
    engine_.tasks_.push_back([view = view_, work = std::move(work)] {
      if (!view->closed && !view->released) work(*view);
    });
  }

  std::shared_ptr<FakeView> view_;
  FakeEngine& engine_;
};

class FakeEnvironment final : public WebEnvironment {
 public:
  explicit FakeEnvironment(FakeEngine& engine) : engine_(engine) {}
  void CreatePage(WindowHandle, bool offTheRecord, PageCompletion done) override {
    engine_.RequestPage(offTheRecord, std::move(done));
  }
  void SetNotificationHandler(std::function<void(const PageNotification&)> handler) override {
    engine_.notificationHandler = std::move(handler);
  }
  void SetBrowserSchemeHandler(std::function<std::optional<std::string>(std::u16string_view url)> handler) override {
    engine_.browserSchemeHandler = std::move(handler);
  }

 private:
  FakeEngine& engine_;
};

// --- FakeView ---------------------------------------------------------------

FakeView::FakeView(FakeEngine& engine, int n, bool isPrivate)
    : number(n), inPrivate(isPrivate), engine_(engine) {}

void FakeView::Log(const std::string& what) {
  engine_.log.push_back("#" + std::to_string(number) + " " + what);
}

bool FakeView::Raises(const char* event) {
  if (released) {
    ADD_FAILURE() << "event " << event << " raised on released page #" << number;
    return false;
  }
  return !closed;
}

void FakeView::SetTitle(std::u16string text) {
  title = std::move(text);
  if (pageEvents.titleChanged) pageEvents.titleChanged(title);
}

void FakeView::Load(std::vector<std::u16string> entries, std::size_t entry) {
  const std::u16string url = entries.at(entry);
  WebRequest navigation{url, ResourceType::Document, url};
  if (pageEvents.requestStarted) pageEvents.requestStarted(navigation);
  const auto page = engine_.site.find(url);
  if (navigation.block || page == engine_.site.end()) {
    if (pageEvents.loadFinished) pageEvents.loadFinished(false);
    return;
  }
  engine_.fetched.push_back(url);
  entries_ = std::move(entries);
  current_ = entry;
  canGoBack = current_ > 0;
  canGoForward = current_ + 1 < entries_.size();
  if (pageEvents.loadProgress) pageEvents.loadProgress(true, 0);
  source = url;
  if (pageEvents.urlChanged) pageEvents.urlChanged(source);
  // The new document: the browser's scripts run before the page's own.
  for (const DocumentScript& script : documentScripts) Run(script.text, script.world);
  SetTitle(page->second.title);
  for (const std::u16string& resource : page->second.resources) {
    WebRequest request{resource, ResourceType::Image, url};
    if (pageEvents.requestStarted) pageEvents.requestStarted(request);
    if (!request.block) engine_.fetched.push_back(resource);
  }
  if (pageEvents.loadProgress) pageEvents.loadProgress(false, 100);
  if (pageEvents.loadFinished) pageEvents.loadFinished(true);
}

// The fake's whole script engine: the two statements the tests use,
// `window.chrome.webview.postMessage("text")` and `document.title = "text"`,
// each run where it appears. postMessage exists only in the isolated world.
void FakeView::Run(std::u16string_view script, ScriptWorld world) {
  static constexpr std::u16string_view kPost = u"window.chrome.webview.postMessage(\"";
  static constexpr std::u16string_view kTitle = u"document.title = \"";
  std::size_t at = 0;
  while (true) {
    const std::size_t post = script.find(kPost, at);
    const std::size_t title = script.find(kTitle, at);
    if (post == std::u16string_view::npos && title == std::u16string_view::npos) return;
    const bool isPost = post < title;
    const std::size_t start = (isPost ? post + kPost.size() : title + kTitle.size());
    const std::size_t end = script.find(u'"', start);
    if (end == std::u16string_view::npos) return;
    std::u16string text(script.substr(start, end - start));
    at = end + 1;
    if (!isPost) {
      SetTitle(std::move(text));
    } else if (world == ScriptWorld::Isolated && pageEvents.messageReceived) {
      pageEvents.messageReceived(WebMessage{std::move(text)});
    }
  }
}

void FakeView::FireLoadProgress(bool loading, std::int32_t percent) {
  if (Raises("LoadProgress") && pageEvents.loadProgress) pageEvents.loadProgress(loading, percent);
}

void FakeView::FireUserInput() {
  if (Raises("UserInput") && visible.value_or(false) && pageEvents.userInput) pageEvents.userInput();
}

void FakeView::AnswerFind(FindResult result) {
  ASSERT_FALSE(findCompletions.empty()) << "no find outstanding on #" << number;
  FindCompletion done = std::move(findCompletions.front());
  findCompletions.pop_front();
  if (!Raises("FindResult")) return;
  if (done) done(result);
}

void FakeView::FireSourceChanged(std::u16string_view url) {
  source = std::u16string(url);
  if (Raises("SourceChanged") && pageEvents.urlChanged) pageEvents.urlChanged(source);
}

void FakeView::FireTitleChanged(std::u16string_view newTitle) {
  if (!Raises("DocumentTitleChanged")) {
    title = std::u16string(newTitle);
    return;
  }
  SetTitle(std::u16string(newTitle));
}

void FakeView::FireNavigationCompleted(bool success) {
  if (Raises("NavigationCompleted") && pageEvents.loadFinished) pageEvents.loadFinished(success);
}

void FakeView::FireMessage(std::optional<std::u16string> text, ScriptWorld world) {
  if (!Raises("WebMessageReceived") || world != ScriptWorld::Isolated) return;
  if (pageEvents.messageReceived) pageEvents.messageReceived(WebMessage{std::move(text)});
}

bool FakeView::FireRequest(std::u16string url, std::u16string firstPartyUrl, ResourceType type) {
  WebRequest request{std::move(url), type, std::move(firstPartyUrl)};
  if (!Raises("WebResourceRequested")) return false;
  if (pageEvents.requestStarted) pageEvents.requestStarted(request);
  return request.block;
}

FakeView* FakeView::FireNewWindow(std::u16string_view url, bool background, bool userInitiated) {
  if (!Raises("new-window")) return nullptr;
  FakeView* opened = nullptr;
  NewWindowRequest request;
  request.url = std::u16string(url);
  request.background = background;
  request.userInitiated = userInitiated;
  request.open = [this, &opened, &request]() -> std::unique_ptr<WebPage> {
    std::unique_ptr<WebPage> page = engine_.MakePageNow(inPrivate, opened);
    opened->openedBy = number;
    opened->source = request.url;
    return page;
  };
  if (pageEvents.newWindowRequested) {
    const auto handler = pageEvents.newWindowRequested;
    handler(request);
  }
  return opened;
}

// --- FakeEngine -------------------------------------------------------------

bool FakeEngine::CreateEnvironment(const std::string& userDataFolder,
                                   const std::optional<EnvironmentOptions>& options,
                                   EnvironmentCompletion done) {
  log.push_back(options ? "create-environment(options)" : "create-environment");
  environmentRequests.push_back(options);
  environmentFolders.push_back(userDataFolder);
  if (failCreateEnvironmentAtOnce) return false;
  environmentCompletions_.push_back(std::move(done));
  return true;
}

void FakeEngine::CompleteEnvironment(bool success) {
  ASSERT_FALSE(environmentCompletions_.empty()) << "no environment creation outstanding";
  EnvironmentCompletion done = std::move(environmentCompletions_.front());
  environmentCompletions_.pop_front();
  done(success ? std::make_unique<FakeEnvironment>(*this) : nullptr);
}

void FakeEngine::RequestPage(bool inPrivate, PageCompletion done) {
  auto view = std::make_shared<FakeView>(*this, static_cast<int>(views.size()) + 1, inPrivate);
  views.push_back(view);
  log.push_back("#" + std::to_string(view->number) + (inPrivate ? " create-page(in-private)" : " create-page"));
  pageCompletions_.push_back({std::move(view), std::move(done)});
}

std::unique_ptr<WebPage> FakeEngine::MakePageNow(bool inPrivate, FakeView*& made) {
  auto view = std::make_shared<FakeView>(*this, static_cast<int>(views.size()) + 1, inPrivate);
  views.push_back(view);
  log.push_back("#" + std::to_string(view->number) + (inPrivate ? " open-page(in-private)" : " open-page"));
  made = view.get();
  return std::make_unique<FakePage>(std::move(view), *this);
}

FakeView* FakeEngine::CompletePage(bool success) {
  if (pageCompletions_.empty()) {
    ADD_FAILURE() << "no page creation outstanding";
    return nullptr;
  }
  PendingPage pending = std::move(pageCompletions_.front());
  pageCompletions_.pop_front();
  if (!success) {
    pending.done(nullptr);
    return nullptr;
  }
  FakeView* view = pending.view.get();
  pending.done(std::make_unique<FakePage>(pending.view, *this));
  return view;
}

void FakeEngine::CompleteFreeze(bool success) {
  ASSERT_FALSE(freezeCompletions_.empty()) << "no freeze outstanding";
  PendingFreeze pending = std::move(freezeCompletions_.front());
  freezeCompletions_.pop_front();
  // As the engine: only a hidden page can be frozen.
  const bool frozen = success && !pending.view->visible.value_or(false);
  pending.view->frozen = frozen;
  if (pending.done) pending.done(frozen);
}

void FakeEngine::RunPending() {
  while (true) {
    if (!environmentCompletions_.empty()) {
      CompleteEnvironment();
    } else if (!pageCompletions_.empty()) {
      CompletePage();
    } else if (!freezeCompletions_.empty()) {
      CompleteFreeze();
    } else if (!tasks_.empty()) {
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      task();
    } else {
      return;
    }
  }
}

std::vector<std::string> FakeEngine::LogOf(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : log) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

}  // namespace zelm::fake
