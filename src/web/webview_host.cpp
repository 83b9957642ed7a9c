#include "web/webview_host.h"

#include <algorithm>
#include <utility>

#include "app/launch_options.h"
#include "web/decimal_text.h"
#include "web/page_scripts.h"

namespace zelm {
namespace {
constexpr std::int64_t kPaneGap = 10;
}  // namespace

WebViewHost::WebViewHost(WebEngine& engine, BrowserState& model) : engine_(engine), model_(model) {}

WebViewHost::~WebViewHost() {
  for (auto& [id, entry] : entries) {
    if (entry.controller) entry.controller->Close();
  }
}

void WebViewHost::Initialize(WindowHandle parent, std::string dataFolder, bool ultraLight,
                             StatusCallback status, bool isPrivate) {
  parentWindow = parent;
  userDataFolder = std::move(dataFolder);
  ultraLightMode = ultraLight;
  onStatus = std::move(status);
  privateMode = isPrivate;
}

void WebViewHost::SetLoginCallbacks(AutofillRequestCallback autofill,
                                    LoginFieldBlurredCallback blurred,
                                    LoginSubmittedCallback submitted) {
  onAutofillRequest = std::move(autofill);
  onLoginFieldBlurred = std::move(blurred);
  onLoginSubmitted = std::move(submitted);
}

std::optional<Rect> WebViewHost::ShownBoundsOf(TabId id) const {
  const auto it = entries.find(id);
  if (it == entries.end() || !it->second.visible || !it->second.controller) return std::nullopt;
  return it->second.bounds;
}

void WebViewHost::Status(const std::u16string& text) const {
  if (onStatus) onStatus(text);
}

void WebViewHost::EnsureEnvironment(std::function<void()> continuation) {
  if (environment) {
    continuation();
    return;
  }
  pendingContinuations.push_back(std::move(continuation));
  if (environmentPending) return;  // one creation at a time
  environmentPending = true;
  Status(u"Initializing shared WebView2 environment...");
  std::optional<EnvironmentOptions> options;
  if (ultraLightMode) options = EnvironmentOptions{std::u16string(kUltraLightBrowserArguments)};
  const bool started = engine_.CreateEnvironment(
      userDataFolder, options,
      [this](std::unique_ptr<WebEnvironment> created) { OnEnvironmentCreated(std::move(created)); });
  // A creation that failed at once never completes; without this the host
  // would wait for it forever and no tab could get a web view again.
  if (!started && environmentPending) FailEnvironment();
}

void WebViewHost::OnEnvironmentCreated(std::unique_ptr<WebEnvironment> created) {
  if (!created) {
    FailEnvironment();
    return;
  }
  environmentPending = false;
  std::vector<std::function<void()>> continuations = std::move(pendingContinuations);
  pendingContinuations.clear();
  environment = std::move(created);
  environment->SetNotificationHandler([this](const PageNotification& notification) {
    if (onNotification) onNotification(notification);
  });
  for (auto& continuation : continuations) continuation();
}

void WebViewHost::FailEnvironment() {
  environmentPending = false;
  pendingContinuations.clear();
  // Without an environment no controller can be in flight: every mark
  // belongs to a wake whose continuation was just dropped. Clearing them
  // lets the next wake of those tabs try again.
  creating.clear();
  Status(u"Failed to create WebView2 environment");
}

std::u16string WebViewHost::PageTarget(const std::u16string& url) const {
  return ultraLightMode ? RewriteForUltraLight(url, true) : url;
}

void WebViewHost::CreateControllerForTab(TabId id, const std::u16string& url, std::uint64_t wake) {
  // The tab was unloaded (and perhaps woken again) while the environment
  // was being created: this wake is no longer wanted.
  const auto mark = creating.find(id);
  if (mark == creating.end() || mark->second != wake) return;

  std::u16string target = PageTarget(url);
  ControllerCompletion done = [this, id, target, wake](std::unique_ptr<WebController> controller) {
    OnControllerCreated(id, target, wake, std::move(controller));
  };
  if (privateMode) {
    if (InPrivateControllerSupport* inPrivate = environment->QueryInPrivateSupport()) {
      if (std::unique_ptr<ControllerOptions> options = inPrivate->CreateControllerOptions()) {
        options->SetIsInPrivateModeEnabled(true);
        inPrivate->CreateControllerWithOptions(parentWindow, *options, std::move(done));
        return;
      }
    }
  }
  environment->CreateController(parentWindow, std::move(done));
}

void WebViewHost::OnControllerCreated(TabId id, const std::u16string& target, std::uint64_t wake,
                                      std::unique_ptr<WebController> controller) {
  const auto mark = creating.find(id);
  if (mark == creating.end() || mark->second != wake) {
    // The tab was unloaded while its controller was being made (and maybe
    // woken again, with a newer creation under way). Keeping this one would
    // leave a hidden page running for an unloaded tab, or replace the newer
    // controller without closing it.
    if (controller) controller->Close();
    return;
  }
  creating.erase(mark);
  if (!controller) {
    Status(u"Failed to create WebView2 controller");
    return;
  }
  if (WebView* webView = Install(id, std::move(controller), target)) OpenPage(id, *webView, target);
  // Only once the page is on its way: a view focused before its first load
  // has nothing to hold the keyboard yet.
  GiveWaitingFocus(id);
}

WebView* WebViewHost::Install(TabId id, std::unique_ptr<WebController> controller, const std::u16string& url) {
  WebView* webView = controller->CoreWebView();
  WebViewEntry& entry = entries[id];
  entry.controller = std::move(controller);
  entry.webView = webView;
  entry.suspended = false;
  entry.crashed = false;
  // The user may have moved on to another tab while this one was being
  // created; it is shown only if the model still shows it.
  const Tab* tab = model_.FindTab(id);
  entry.visible = tab != nullptr && tab->visible;
  entry.url = url;
  LayoutWebViews();
  entry.controller->SetIsVisible(entry.visible);
  if (webView) ConfigureWebView(id, *webView);
  return webView;
}

void WebViewHost::GiveWaitingFocus(TabId id) {
  if (focusWhenCreated_ != id) return;
  focusWhenCreated_ = 0;
  const auto it = entries.find(id);
  if (it != entries.end() && it->second.visible) it->second.controller->MoveFocus();
}

bool WebViewHost::AdoptWebView(TabId id, std::unique_ptr<WebController> controller, const std::u16string& url) {
  if (!controller || entries.contains(id)) return false;
  creating.erase(id);  // a wake under way would only make a second page
  Install(id, std::move(controller), url);
  GiveWaitingFocus(id);
  return true;
}

bool WebViewHost::IsCrashed(TabId id) const {
  const auto it = entries.find(id);
  return it != entries.end() && it->second.crashed;
}

void WebViewHost::UnloadTab(TabId id) {
  creating.erase(id);
  const Tab* tab = model_.FindTab(id);
  if (tab == nullptr) savedPages_.erase(id);  // closed: nothing to come back to
  const auto it = entries.find(id);
  if (it == entries.end()) return;
  if (tab != nullptr && it->second.webView != nullptr) {
    if (std::optional<std::string> history = it->second.webView->SaveHistory()) {
      savedPages_[id] = {std::move(*history), PageTarget(tab->url)};
    }
  }
  if (it->second.controller) it->second.controller->Close();
  entries.erase(it);
  Status(u"Unloaded tab (remaining WV2: " + DecimalText(entries.size()) + u")");
}

namespace {

void Place(WebViewEntry& entry, const Rect& bounds) {
  entry.bounds = bounds;
  entry.controller->SetBounds(bounds);
}

}  // namespace

void WebViewHost::LayoutWebViews() {
  if (const auto full = entries.find(fullscreenTab_);
      full != entries.end() && full->second.visible && full->second.controller) {
    Place(full->second, contentRect);
    return;
  }
  std::vector<WebViewEntry*> panes;
  for (TabId id : splitTabs) {
    const auto it = entries.find(id);
    if (it != entries.end() && it->second.visible && it->second.controller) {
      panes.push_back(&it->second);
    }
  }
  if (panes.empty()) {
    for (auto& [id, entry] : entries) {
      if (entry.visible && entry.controller) panes.push_back(&entry);
    }
  }
  if (panes.empty()) return;
  if (panes.size() == 1) {
    Place(*panes.front(), contentRect);
    return;
  }
  // Equal panes with 10-pixel gaps; what integer division loses goes to
  // the last pane.
  const bool stacked = splitOrientation != 0;
  const std::int64_t start = stacked ? contentRect.top : contentRect.left;
  const std::int64_t end = stacked ? contentRect.bottom : contentRect.right;
  const std::int64_t n = static_cast<std::int64_t>(panes.size());
  const std::int64_t each = std::max<std::int64_t>(end - start - kPaneGap * (n - 1), 0) / n;
  for (std::int64_t i = 0; i < n; ++i) {
    const auto low = static_cast<std::int32_t>(start + i * (each + kPaneGap));
    const auto high = static_cast<std::int32_t>(i == n - 1 ? end : low + each);
    Rect pane = contentRect;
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

WebView* WebViewHost::WebViewOf(TabId id) {
  const auto it = entries.find(id);
  return it == entries.end() ? nullptr : it->second.webView;
}

void WebViewHost::NavigateTab(TabId id, const std::u16string& url) {
  const auto it = entries.find(id);
  if (it == entries.end() || !it->second.webView) {
    WakeTab(id, url);
    return;
  }
  it->second.url = PageTarget(url);
  it->second.webView->Navigate(it->second.url);
}

void WebViewHost::GoBack(TabId id) {
  if (WebView* view = WebViewOf(id); view && view->CanGoBack().value_or(false)) view->GoBack();
}

void WebViewHost::GoForward(TabId id) {
  if (WebView* view = WebViewOf(id); view && view->CanGoForward().value_or(false)) {
    view->GoForward();
  }
}

void WebViewHost::Reload(TabId id) {
  const auto it = entries.find(id);
  if (it == entries.end() || !it->second.webView) return;
  WebViewEntry& entry = it->second;
  if (entry.crashed) {
    entry.crashed = false;
    if (entry.controller) entry.controller->SetIsVisible(entry.visible);
    if (onRepaint) onRepaint();
  }
  entry.webView->Reload();
}

bool WebViewHost::StopLoading(TabId id) {
  const auto it = entries.find(id);
  if (it == entries.end() || !it->second.webView || !it->second.loading) return false;
  it->second.webView->Stop();
  return true;
}

bool WebViewHost::IsLoading(TabId id) const {
  const auto it = entries.find(id);
  return it != entries.end() && it->second.loading;
}

std::int32_t WebViewHost::LoadPercent(TabId id) const {
  const auto it = entries.find(id);
  return it == entries.end() ? 0 : it->second.loadPercent;
}

void WebViewHost::FocusTab(TabId id) {
  const auto it = entries.find(id);
  if (it == entries.end() || !it->second.controller) {
    focusWhenCreated_ = id;
    return;
  }
  focusWhenCreated_ = 0;
  if (it->second.visible) it->second.controller->MoveFocus();
}

bool WebViewHost::FindInTab(TabId id, std::u16string_view text, bool backward, FindCompletion done) {
  WebView* view = WebViewOf(id);
  if (view == nullptr) return false;
  view->FindText(text, backward, std::move(done));
  return true;
}

bool WebViewHost::SetTabZoom(TabId id, double factor) {
  WebView* view = WebViewOf(id);
  if (view == nullptr) return false;
  view->SetZoomFactor(factor);
  return true;
}

bool WebViewHost::PrintTabToPdf(TabId id, const std::string& path, FileCompletion done) {
  WebView* view = WebViewOf(id);
  if (view == nullptr) return false;
  view->PrintToPdf(path, std::move(done));
  return true;
}

bool WebViewHost::SaveTabPage(TabId id, const std::string& path, FileCompletion done) {
  WebView* view = WebViewOf(id);
  if (view == nullptr) return false;
  view->SaveCompletePage(path, std::move(done));
  return true;
}

void WebViewHost::SetDarkTheme(bool dark) {
  darkTheme = dark;
  for (auto& [id, entry] : entries) {
    if (entry.webView) ApplyColorScheme(*entry.webView);
  }
}

void WebViewHost::Shutdown() {
  for (auto& [id, entry] : entries) {
    if (entry.controller) entry.controller->Close();
  }
  entries.clear();
  creating.clear();
  pendingContinuations.clear();
  environment.reset();
}

}  // namespace zelm
