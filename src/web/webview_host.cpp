#include "web/webview_host.h"

#include <algorithm>
#include <utility>

#include "base/decimal_text.h"
#include "web/page_scripts.h"
#include "web/status_texts.h"

namespace zelm {
namespace {
constexpr std::int64_t kPaneGap = 10;
}  // namespace

WebViewHost::WebViewHost(WebEngine& engine, BrowserState& model) : engine_(engine), model_(model) {}

WebViewHost::~WebViewHost() {
  for (auto& [id, entry] : entries_) entry.page->Close();
}

void WebViewHost::Initialize(WindowHandle parent, std::string dataFolder, bool ultraLight,
                             StatusCallback status, bool isPrivate) {
  parentWindow_ = parent;
  userDataFolder_ = std::move(dataFolder);
  ultraLightMode_ = ultraLight;
  onStatus = std::move(status);
  privateMode_ = isPrivate;
}

void WebViewHost::SetLoginCallbacks(AutofillRequestCallback autofill,
                                    LoginFieldBlurredCallback blurred,
                                    LoginSubmittedCallback submitted) {
  onAutofillRequest = std::move(autofill);
  onLoginFieldBlurred = std::move(blurred);
  onLoginSubmitted = std::move(submitted);
}

std::optional<Rect> WebViewHost::ShownBoundsOf(TabId id) const {
  const auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.visible) return std::nullopt;
  return it->second.bounds;
}

void WebViewHost::SetContentRect(const Rect& rect) { contentRect_ = rect; }

bool WebViewHost::PagesSettling() const {
  return PagesPending() || std::any_of(entries_.begin(), entries_.end(), [](const auto& entry) {
           return entry.second.loading || entry.second.firstLoadPending;
         });
}

std::vector<TabId> WebViewHost::LoadingTabs() const {
  std::vector<TabId> loading;
  for (const auto& [id, entry] : entries_) {
    if (entry.loading) loading.push_back(id);
  }
  return loading;
}

std::vector<WebViewHost::CrashedPane> WebViewHost::CrashedPanes() const {
  std::vector<CrashedPane> panes;
  for (const auto& [id, entry] : entries_) {
    if (entry.crashed && entry.visible) panes.push_back({id, entry.bounds});
  }
  return panes;
}

void WebViewHost::Status(const std::u16string& text) const {
  if (onStatus) onStatus(text);
}

void WebViewHost::EnsureEnvironment(std::function<void()> continuation) {
  if (environment_) {
    continuation();
    return;
  }
  pendingContinuations_.push_back(std::move(continuation));
  if (environmentPending_) return;  // one creation at a time
  environmentPending_ = true;
  Status(std::u16string(texts::kEnvironmentStarting));
  const EnvironmentOptions options{
      std::u16string(ultraLightMode_ ? kUltraLightBrowserArguments : kNormalBrowserArguments)};
  const bool started = engine_.CreateEnvironment(
      userDataFolder_, options,
      [this](std::unique_ptr<WebEnvironment> created) { OnEnvironmentCreated(std::move(created)); });
  // A creation that failed at once never completes; without this the host
  // would wait for it forever and no tab could get a web view again.
  if (!started && environmentPending_) FailEnvironment();
}

void WebViewHost::OnEnvironmentCreated(std::unique_ptr<WebEnvironment> created) {
  if (!created) {
    FailEnvironment();
    return;
  }
  environmentPending_ = false;
  std::vector<std::function<void()>> continuations = std::move(pendingContinuations_);
  pendingContinuations_.clear();
  environment_ = std::move(created);
  environment_->SetNotificationHandler([this](const PageNotification& notification) {
    if (onNotification) onNotification(notification);
  });
  environment_->SetBrowserSchemeHandler([this](std::u16string_view url) { return AnswerCosmeticQuestion(url); });
  for (auto& continuation : continuations) continuation();
}

void WebViewHost::FailEnvironment() {
  environmentPending_ = false;
  pendingContinuations_.clear();
  // Without an environment no page can be in flight: every mark
  // belongs to a wake whose continuation was just dropped. Clearing them
  // lets the next wake of those tabs try again.
  creating_.clear();
  Status(std::u16string(texts::kEnvironmentFailed));
}

std::u16string WebViewHost::PageTarget(const std::u16string& url) const {
  return ultraLightMode_ ? RewriteForUltraLight(url, true) : url;
}

void WebViewHost::CreatePageForTab(TabId id, const std::u16string& url, std::uint64_t wake) {
  // The tab was unloaded (and perhaps woken again) while the environment
  // was being created: this wake is no longer wanted.
  const auto mark = creating_.find(id);
  if (mark == creating_.end() || mark->second != wake) return;

  std::u16string target = PageTarget(url);
  environment_->CreatePage(parentWindow_, privateMode_, [this, id, target, wake](std::unique_ptr<WebPage> page) {
    OnPageCreated(id, target, wake, std::move(page));
  });
}

void WebViewHost::OnPageCreated(TabId id, const std::u16string& target, std::uint64_t wake,
                                std::unique_ptr<WebPage> page) {
  const auto mark = creating_.find(id);
  if (mark == creating_.end() || mark->second != wake) {
    // The tab was unloaded while its page was being made (and maybe woken
    // again, with a newer creation under way). Keeping this one would leave
    // a hidden page running for an unloaded tab, or replace the newer page
    // without closing it.
    if (page) page->Close();
    return;
  }
  creating_.erase(mark);
  if (!page) {
    Status(std::u16string(texts::kPageFailed));
    return;
  }
  OpenPage(id, Install(id, std::move(page)), target);
  // Only once the page is on its way: a view focused before its first load
  // has nothing to hold the keyboard yet.
  GiveWaitingFocus(id);
}

WebPage& WebViewHost::Install(TabId id, std::unique_ptr<WebPage> page) {
  Entry& entry = entries_[id];
  entry.page = std::move(page);
  entry.suspended = false;
  entry.crashed = false;
  // The user may have moved on to another tab while this one was being
  // created; it is shown only if the model still shows it.
  const Tab* tab = model_.FindTab(id);
  entry.visible = tab != nullptr && tab->visible;
  LayoutWebViews();
  entry.page->SetVisible(entry.visible);
  ConfigurePage(id, *entry.page);
  return *entry.page;
}

void WebViewHost::GiveWaitingFocus(TabId id) {
  if (focusWhenCreated_ != id) return;
  focusWhenCreated_ = 0;
  const auto it = entries_.find(id);
  if (it != entries_.end() && it->second.visible) it->second.page->Focus();
}

bool WebViewHost::AdoptWebView(TabId id, std::unique_ptr<WebPage> page) {
  if (!page || entries_.contains(id)) return false;
  creating_.erase(id);  // a wake under way would only make a second page
  Install(id, std::move(page));
  GiveWaitingFocus(id);
  return true;
}

bool WebViewHost::IsCrashed(TabId id) const {
  const auto it = entries_.find(id);
  return it != entries_.end() && it->second.crashed;
}

void WebViewHost::UnloadTab(TabId id) {
  creating_.erase(id);
  const Tab* tab = model_.FindTab(id);
  if (tab == nullptr) savedPages_.erase(id);  // closed: nothing to come back to
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  if (tab != nullptr) {
    if (std::optional<std::string> history = it->second.page->SaveHistory()) {
      savedPages_[id] = {std::move(*history), PageTarget(tab->url)};
    }
  }
  it->second.page->Close();
  entries_.erase(it);
  Status(texts::TabUnloaded(entries_.size()));
}

void WebViewHost::Place(Entry& entry, const Rect& bounds) {
  entry.bounds = bounds;
  entry.page->SetBounds(bounds);
}

void WebViewHost::LayoutWebViews() {
  if (const auto full = entries_.find(fullscreenTab_); full != entries_.end() && full->second.visible) {
    Place(full->second, contentRect_);
    return;
  }
  const SplitView* split = model_.ActiveSplit();
  std::vector<Entry*> panes;
  if (split) {
    for (TabId id : split->tabIds) {
      const auto it = entries_.find(id);
      if (it != entries_.end() && it->second.visible) panes.push_back(&it->second);
    }
  }
  if (panes.empty()) {
    for (auto& [id, entry] : entries_) {
      if (entry.visible) panes.push_back(&entry);
    }
  }
  if (panes.empty()) return;
  if (panes.size() == 1) {
    Place(*panes.front(), contentRect_);
    return;
  }
  // Equal panes with 10-pixel gaps; what integer division loses goes to
  // the last pane.
  const bool stacked = split && split->orientation == SplitOrientation::Vertical;
  const std::int64_t start = stacked ? contentRect_.top : contentRect_.left;
  const std::int64_t end = stacked ? contentRect_.bottom : contentRect_.right;
  const std::int64_t n = static_cast<std::int64_t>(panes.size());
  const std::int64_t each = std::max<std::int64_t>(end - start - kPaneGap * (n - 1), 0) / n;
  for (std::int64_t i = 0; i < n; ++i) {
    const auto low = static_cast<std::int32_t>(start + i * (each + kPaneGap));
    const auto high = static_cast<std::int32_t>(i == n - 1 ? end : low + each);
    Rect pane = contentRect_;
    if (stacked) {
      pane.top = low;
      pane.bottom = high;
    } else {
      pane.left = low;
      pane.right = high;
    }
    Place(*panes[static_cast<std::size_t>(i)], pane);
  }
}

WebPage* WebViewHost::PageOf(TabId id) {
  const auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.page.get();
}

void WebViewHost::NavigateTab(TabId id, const std::u16string& url) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) {
    WakeTab(id, url);
    return;
  }
  it->second.page->Navigate(PageTarget(url));
}

void WebViewHost::GoBack(TabId id) {
  if (WebPage* page = PageOf(id); page && page->CanGoBack()) page->GoBack();
}

void WebViewHost::GoForward(TabId id) {
  if (WebPage* page = PageOf(id); page && page->CanGoForward()) page->GoForward();
}

void WebViewHost::Reload(TabId id) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  if (entry.crashed) {
    entry.crashed = false;
    entry.page->SetVisible(entry.visible);
    if (onRepaint) onRepaint();
  }
  entry.page->Reload();
}

bool WebViewHost::StopLoading(TabId id) {
  const auto it = entries_.find(id);
  if (it == entries_.end() || !it->second.loading) return false;
  it->second.page->Stop();
  return true;
}

bool WebViewHost::IsLoading(TabId id) const {
  const auto it = entries_.find(id);
  return it != entries_.end() && it->second.loading;
}

std::int32_t WebViewHost::LoadPercent(TabId id) const {
  const auto it = entries_.find(id);
  return it == entries_.end() ? 0 : it->second.loadPercent;
}

void WebViewHost::FocusTab(TabId id) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) {
    focusWhenCreated_ = id;
    return;
  }
  focusWhenCreated_ = 0;
  if (it->second.visible) it->second.page->Focus();
}

bool WebViewHost::FindInTab(TabId id, std::u16string_view text, bool backward, FindCompletion done) {
  WebPage* page = PageOf(id);
  if (page == nullptr) return false;
  page->FindText(text, backward, std::move(done));
  return true;
}

bool WebViewHost::SetTabZoom(TabId id, double factor) {
  WebPage* page = PageOf(id);
  if (page == nullptr) return false;
  page->SetZoomFactor(factor);
  return true;
}

bool WebViewHost::PrintTab(TabId id, const PrintJob& job, FileCompletion done) {
  WebPage* page = PageOf(id);
  if (page == nullptr) return false;
  page->Print(job, std::move(done));
  return true;
}

bool WebViewHost::SaveTabPage(TabId id, const std::string& path, SavePageFormat format, FileCompletion done) {
  WebPage* page = PageOf(id);
  if (page == nullptr) return false;
  page->SavePage(path, format, std::move(done));
  return true;
}

void WebViewHost::Shutdown() {
  for (auto& [id, entry] : entries_) entry.page->Close();
  entries_.clear();
  creating_.clear();
  pendingContinuations_.clear();
  environment_.reset();
}

}  // namespace zelm
