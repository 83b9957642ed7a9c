#include "fake_web_engine.h"

#include <gtest/gtest.h>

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

class FakeController final : public WebController {
 public:
  FakeController(std::shared_ptr<FakeView> view, FakeEngine& engine, bool coreWebView)
      : view_(std::move(view)), engine_(engine), coreWebView_(coreWebView) {}
  ~FakeController() override {
    view_->released = true;
    Log("released");
  }
  WebView* CoreWebView() override { return coreWebView_ ? view_.get() : nullptr; }
  void SetIsVisible(bool visible) override {
    view_->visible = visible;
    Log(visible ? "visible=1" : "visible=0");
  }
  void SetBounds(const Rect& r) override {
    view_->bounds = r;
    Log("bounds=" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
        std::to_string(r.right) + "," + std::to_string(r.bottom));
  }
  void MoveFocus() override {
    ++view_->focusMoves;
    Log("focus");
  }
  void Close() override {
    view_->closed = true;
    Log("close");
  }

 private:
  void Log(const std::string& what) {
    engine_.log.push_back("#" + std::to_string(view_->number) + " " + what);
  }
  std::shared_ptr<FakeView> view_;
  FakeEngine& engine_;
  bool coreWebView_;
};

class FakeOptions final : public ControllerOptions {
 public:
  void SetIsInPrivateModeEnabled(bool enabled) override { inPrivate = enabled; }
  bool inPrivate = false;
};

}  // namespace

class FakeEnvironment final : public WebEnvironment, public InPrivateControllerSupport {
 public:
  explicit FakeEnvironment(FakeEngine& engine) : engine_(engine) {}
  void CreateController(WindowHandle, ControllerCompletion done) override {
    engine_.RequestController(false, std::move(done));
  }
  InPrivateControllerSupport* QueryInPrivateSupport() override {
    return engine_.capabilities.inPrivate ? this : nullptr;
  }
  std::optional<WebResourceResponse> CreateWebResourceResponse(
      std::int32_t status, std::u16string_view reason, std::u16string_view headers) override {
    if (!engine_.capabilities.responses) return std::nullopt;
    return WebResourceResponse{status, std::u16string(reason), std::u16string(headers)};
  }
  void SetNotificationHandler(std::function<void(const PageNotification&)> handler) override {
    engine_.notificationHandler = std::move(handler);
  }
  std::unique_ptr<ControllerOptions> CreateControllerOptions() override {
    return std::make_unique<FakeOptions>();
  }
  void CreateControllerWithOptions(WindowHandle, const ControllerOptions& options,
                                   ControllerCompletion done) override {
    engine_.RequestController(static_cast<const FakeOptions&>(options).inPrivate, std::move(done));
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

bool FakeView::Usable(const char* event) {
  if (!released) return true;
  ADD_FAILURE() << "event " << event << " raised on released web view #" << number;
  return false;
}

WebViewSettings* FakeView::Settings() { return engine_.capabilities.settings ? this : nullptr; }
WebViewProfileAccess* FakeView::QueryProfileAccess() {
  return engine_.capabilities.profile ? this : nullptr;
}
WebViewMemoryTarget* FakeView::QueryMemoryTarget() {
  return engine_.capabilities.memoryTarget ? this : nullptr;
}
WebViewSuspension* FakeView::QuerySuspension() {
  return engine_.capabilities.suspension ? this : nullptr;
}

void FakeView::AddWebResourceRequestedFilter(std::u16string_view pattern, WebResourceContext) {
  filters.emplace_back(pattern);
  Log("filter=" + Narrow(pattern));
}
void FakeView::AddScriptToExecuteOnDocumentCreated(std::u16string_view script, ScriptWorld world) {
  documentScripts.push_back({std::u16string(script), world});
  Log(std::string("document-script(") + WorldName(world) + ")");
}
void FakeView::AddWebResourceRequestedHandler(WebResourceRequestedHandler handler) {
  requestHandlers_.push_back(std::move(handler));
  Log("on-request");
}
void FakeView::AddWebMessageReceivedHandler(WebMessageHandler handler) {
  messageHandlers_.push_back(std::move(handler));
  Log("on-message");
}
void FakeView::AddNavigationCompletedHandler(NavigationCompletedHandler handler) {
  navigationHandlers_.push_back(std::move(handler));
  Log("on-navigation-completed");
}
void FakeView::AddDocumentTitleChangedHandler(SenderHandler handler) {
  titleHandlers_.push_back(std::move(handler));
  Log("on-title");
}
void FakeView::AddSourceChangedHandler(SenderHandler handler) {
  sourceHandlers_.push_back(std::move(handler));
  Log("on-source");
}
void FakeView::AddLoadProgressHandler(LoadProgressHandler handler) {
  progressHandlers_.push_back(std::move(handler));
  Log("on-progress");
}
void FakeView::Stop() {
  ++stops;
  Log("stop");
}
void FakeView::FindText(std::u16string_view text, bool backward, FindCompletion done) {
  finds.push_back({std::u16string(text), backward});
  Log("find=" + Narrow(text) + (backward ? " backward" : ""));
  // As the engine: ending a search reports nothing.
  if (!text.empty()) findCompletions.push_back(std::move(done));
}
void FakeView::SetZoomFactor(double factor) {
  zoomFactors.push_back(factor);
  Log("zoom=" + std::to_string(static_cast<int>(factor * 100 + 0.5)));
}
void FakeView::PrintToPdf(const std::string& path, FileCompletion done) {
  pdfs.push_back({path, std::move(done)});
  Log("pdf=" + path);
}
void FakeView::SaveCompletePage(const std::string& path, FileCompletion done) {
  saves.push_back({path, std::move(done)});
  Log("save=" + path);
}
void FakeView::FireLoadProgress(bool loading, std::int32_t percent) {
  if (!Usable("LoadProgress")) return;
  for (auto& handler : progressHandlers_) handler(*this, loading, percent);
}
void FakeView::AnswerFind(FindResult result) {
  ASSERT_FALSE(findCompletions.empty()) << "no find outstanding on #" << number;
  FindCompletion done = std::move(findCompletions.front());
  findCompletions.pop_front();
  if (!Usable("FindResult")) return;
  if (done) done(result);
}

void FakeView::Navigate(std::u16string_view uri) {
  navigations.emplace_back(uri);
  Log("navigate=" + Narrow(uri));
}
std::optional<std::string> FakeView::SaveHistory() {
  Log("save-history");
  return history;
}
bool FakeView::RestoreHistory(std::string_view saved) {
  restoredHistories.emplace_back(saved);
  Log("restore-history=" + std::string(saved) + (acceptsHistory ? "" : " (refused)"));
  return acceptsHistory;
}
void FakeView::ExecuteScript(std::u16string_view script, ScriptWorld world) {
  executedScripts.push_back({std::u16string(script), world});
  Log(std::string("execute(") + WorldName(world) + ")");
}
void FakeView::SetPreferredColorScheme(PreferredColorScheme scheme) {
  colorScheme = scheme;
  Log(scheme == PreferredColorScheme::Dark ? "scheme=dark" : "scheme=light");
}
void FakeView::SetMemoryUsageTargetLevel(MemoryUsageTargetLevel level) {
  memoryTargets.push_back(level);
  Log(level == MemoryUsageTargetLevel::Low ? "memory=low" : "memory=normal");
}
void FakeView::TrySuspend(std::function<void(bool)> done) {
  engine_.suspendCompletions_.push_back(std::move(done));
  Log("suspend");
}
bool FakeView::Discard() {
  Log(discardable ? "discard" : "discard (kept)");
  if (discardable) ++discards;
  return discardable;
}
void FakeView::Resume() {
  ++resumes;
  Log("resume");
}

void FakeView::FireSourceChanged(std::u16string_view url) {
  source = std::u16string(url);
  if (!Usable("SourceChanged")) return;
  for (auto& handler : sourceHandlers_) handler(*this);
}
void FakeView::FireTitleChanged(std::u16string_view newTitle) {
  title = std::u16string(newTitle);
  if (!Usable("DocumentTitleChanged")) return;
  for (auto& handler : titleHandlers_) handler(*this);
}
void FakeView::FireNavigationCompleted(bool success) {
  if (!Usable("NavigationCompleted")) return;
  for (auto& handler : navigationHandlers_) handler(*this, success);
}
void FakeView::FireMessage(std::optional<std::u16string> text, ScriptWorld world) {
  if (!Usable("WebMessageReceived")) return;
  const WebMessage message{std::move(text), world};
  for (auto& handler : messageHandlers_) handler(*this, message);
}

std::optional<WebResourceResponse> FakeView::FireRequest(std::optional<std::u16string> uri,
                                                         std::optional<std::u16string> frameUri, ResourceType type) {
  struct Request final : WebResourceRequest {
    std::optional<std::u16string> uri, frameUri;
    ResourceType type = ResourceType::Other;
    std::optional<WebResourceResponse> response;
    std::optional<std::u16string> Uri() override { return uri; }
    ResourceType Type() override { return type; }
    std::optional<std::u16string> FrameUri() override { return frameUri; }
    void SetResponse(const WebResourceResponse& r) override { response = r; }
  } request;
  request.uri = std::move(uri);
  request.frameUri = std::move(frameUri);
  request.type = type;
  if (!Usable("WebResourceRequested")) return std::nullopt;
  for (auto& handler : requestHandlers_) handler(*this, request);
  return request.response;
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

void FakeEngine::RequestController(bool inPrivate, ControllerCompletion done) {
  auto view = std::make_shared<FakeView>(*this, static_cast<int>(views.size()) + 1, inPrivate);
  views.push_back(view);
  log.push_back("#" + std::to_string(view->number) +
                (inPrivate ? " create-controller(in-private)" : " create-controller"));
  controllerCompletions_.push_back({std::move(view), std::move(done)});
}

std::unique_ptr<WebController> FakeEngine::MakeControllerNow(bool inPrivate, FakeView*& made) {
  auto view = std::make_shared<FakeView>(*this, static_cast<int>(views.size()) + 1, inPrivate);
  views.push_back(view);
  log.push_back("#" + std::to_string(view->number) +
                (inPrivate ? " open-controller(in-private)" : " open-controller"));
  made = view.get();
  return std::make_unique<FakeController>(std::move(view), *this, capabilities.coreWebView);
}

void FakeView::RequestClose() {
  ++closeRequests;
  Log("request-close");
}

FakeView* FakeView::FireNewWindow(std::u16string_view url, bool background, bool userInitiated) {
  if (!Usable("new-window")) return nullptr;
  FakeView* opened = nullptr;
  NewWindowRequest request;
  request.url = std::u16string(url);
  request.background = background;
  request.userInitiated = userInitiated;
  request.open = [this, &opened, &request]() -> std::unique_ptr<WebController> {
    std::unique_ptr<WebController> controller = engine_.MakeControllerNow(inPrivate, opened);
    opened->openedBy = number;
    opened->source = request.url;
    return controller;
  };
  if (pageEvents.newWindowRequested) {
    const auto handler = pageEvents.newWindowRequested;
    handler(request);
  }
  return opened;
}

FakeView* FakeEngine::CompleteController(bool success) {
  if (controllerCompletions_.empty()) {
    ADD_FAILURE() << "no controller creation outstanding";
    return nullptr;
  }
  PendingController pending = std::move(controllerCompletions_.front());
  controllerCompletions_.pop_front();
  if (!success) {
    pending.done(nullptr);
    return nullptr;
  }
  FakeView* view = pending.view.get();
  pending.done(std::make_unique<FakeController>(pending.view, *this, capabilities.coreWebView));
  return view;
}

void FakeEngine::CompleteSuspension(bool success) {
  ASSERT_FALSE(suspendCompletions_.empty()) << "no suspension outstanding";
  auto done = std::move(suspendCompletions_.front());
  suspendCompletions_.pop_front();
  done(success);
}

std::vector<std::string> FakeEngine::LogOf(std::string_view prefix) const {
  std::vector<std::string> out;
  for (const std::string& line : log) {
    if (line.starts_with(prefix)) out.push_back(line);
  }
  return out;
}

}  // namespace zelm::fake
