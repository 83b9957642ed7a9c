// How a new web view is set up before its first navigation, and what its
// event handlers report back.
#include <algorithm>

#include "base/decimal_text.h"
#include "web/page_message.h"
#include "web/page_scripts.h"
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::ConfigureWebView(TabId id, WebView& webView) {
  if (WebViewSettings* settings = webView.Settings()) {
    settings->SetAreDevToolsEnabled(false);
    settings->SetIsStatusBarEnabled(false);
    settings->SetAreDefaultContextMenusEnabled(true);
  }
  ApplyColorScheme(webView);

  webView.AddWebResourceRequestedFilter(u"*", WebResourceContext::All);
  webView.AddWebResourceRequestedHandler(
      [this](WebView&, WebResourceRequest& request) { OnWebResourceRequested(request); });

  if (ultraLightMode) {
    if (WebViewMemoryTarget* memory = webView.QueryMemoryTarget()) {
      memory->SetMemoryUsageTargetLevel(MemoryUsageTargetLevel::Low);
    }
    webView.AddScriptToExecuteOnDocumentCreated(kCleanupScript, ScriptWorld::Isolated);
  }
  // Private windows neither offer nor save logins.
  if (!privateMode) {
    webView.AddScriptToExecuteOnDocumentCreated(kVaultScript, ScriptWorld::Isolated);
    webView.AddWebMessageReceivedHandler([this, id](WebView& sender, const WebMessage& message) {
      OnWebMessage(id, sender, message);
    });
  }
  webView.AddNavigationCompletedHandler([this](WebView&, bool) { OnNavigationCompleted(); });
  webView.AddLoadProgressHandler(
      [this, id](WebView&, bool loading, std::int32_t percent) { OnLoadProgress(id, loading, percent); });
  webView.AddDocumentTitleChangedHandler(
      [this, id](WebView& sender) { OnDocumentTitleChanged(id, sender); });
  webView.AddSourceChangedHandler([this, id](WebView& sender) { OnSourceChanged(id, sender); });

  PageEvents events;
  AddDownloadEvents(events);
  AddPromptEvents(id, events);
  AddWindowEvents(id, events);
  webView.SetPageEvents(std::move(events));
}

void WebViewHost::OpenPage(TabId id, WebView& webView, const std::u16string& target) {
  const auto saved = savedPages_.find(id);
  if (saved != savedPages_.end()) {
    const SavedPage page = std::move(saved->second);
    savedPages_.erase(saved);
    // A tab sent elsewhere while it was unloaded opens where it was sent.
    if (page.url == target && webView.RestoreHistory(page.history)) return;
  }
  webView.Navigate(target);
}

void WebViewHost::ApplyColorScheme(WebView& webView) const {
  WebViewProfileAccess* access = webView.QueryProfileAccess();
  WebProfile* profile = access ? access->Profile() : nullptr;
  if (profile) {
    profile->SetPreferredColorScheme(darkTheme ? PreferredColorScheme::Dark
                                               : PreferredColorScheme::Light);
  }
}

void WebViewHost::OnSourceChanged(TabId id, WebView& sender) const {
  if (!onTitleOrUrlChanged) return;
  const std::optional<std::u16string> url = sender.Source();
  if (!url) return;
  // The embed player is what an ultra-light watch page became; the tab
  // keeps the watch-page URL it was opened with.
  if (url->find(kEmbedPlayerMarker) != std::u16string::npos) return;
  onTitleOrUrlChanged(id, u"", *url);
}

void WebViewHost::OnDocumentTitleChanged(TabId id, WebView& sender) const {
  if (!onTitleOrUrlChanged) return;
  const std::optional<std::u16string> title = sender.DocumentTitle();
  if (!title || title->empty()) return;
  onTitleOrUrlChanged(id, *title, u"");
}

void WebViewHost::OnNavigationCompleted() const {
  Status(u"Loaded (" + DecimalText(entries.size()) + u" active WV2, blocked: " +
         DecimalText(blockedCount) + u")");
}

void WebViewHost::OnLoadProgress(TabId id, bool loading, std::int32_t percent) {
  const auto it = entries.find(id);
  if (it == entries.end()) return;
  it->second.loading = loading;
  it->second.loadPercent = std::clamp(percent, 0, 100);
  if (onRepaint) onRepaint();
}

void WebViewHost::OnWebMessage(TabId id, WebView& sender, const WebMessage& message) const {
  // Page code can post messages too. Only our own script's world is
  // trusted, and only for the origin the web view is actually showing.
  if (message.world != ScriptWorld::Isolated || !message.text) return;
  const std::optional<PageMessage> parsed = ParsePageMessage(*message.text);
  if (!parsed) return;
  const std::optional<std::u16string> source = sender.Source();
  if (!source) return;
  const std::optional<std::u16string> origin = WebOrigin(*source);
  if (!origin || *origin != parsed->origin) return;
  switch (parsed->kind) {
    case PageMessage::Kind::Focus:
      if (onAutofillRequest) onAutofillRequest(id, parsed->origin, parsed->field);
      break;
    case PageMessage::Kind::Blur:
      if (onLoginFieldBlurred) onLoginFieldBlurred(id);
      break;
    case PageMessage::Kind::Submit:
      if (onLoginSubmitted) onLoginSubmitted(id, parsed->origin, parsed->user, parsed->password);
      break;
  }
}

void WebViewHost::OnWebResourceRequested(WebResourceRequest& request) {
  if (!(adBlocker.enabled || ultraLightMode) || !environment) return;
  const std::optional<std::u16string> uri = request.Uri();
  if (!uri) return;
  const std::optional<std::u16string> frameUri = request.FrameUri();
  const WebRequestView view{*uri, frameUri ? std::u16string_view(*frameUri) : std::u16string_view(), request.Type()};
  if (!adBlocker.ShouldBlock(view, ultraLightMode)) return;
  const std::optional<WebResourceResponse> response =
      environment->CreateWebResourceResponse(204, u"No Content", u"");
  if (!response) return;
  request.SetResponse(*response);
  ++blockedCount;
}

bool WebViewHost::ExecuteScriptForOrigin(TabId id, std::u16string_view origin,
                                         std::u16string_view script) {
  WebView* view = WebViewOf(id);
  if (view == nullptr) return false;
  // The page may have navigated between the request and this answer; the
  // guard keeps one site's data out of another site's page.
  std::u16string guarded;
  guarded.reserve(6 * origin.size() + script.size() + 40);  // sized once: no stray copies
  guarded += u"if (location.origin === ";
  AppendJsStringLiteral(origin, guarded);
  guarded += u") {\n";
  guarded += script;
  guarded += u"\n}";
  view->ExecuteScript(guarded, ScriptWorld::Isolated);
  // Autofill answers carry passwords: leave no copy behind in freed memory.
  std::fill_n(static_cast<volatile char16_t*>(guarded.data()), guarded.size(), u'\0');
  return true;
}

}  // namespace zelm
