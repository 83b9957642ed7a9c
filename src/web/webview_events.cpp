// How a new page is set up before its first navigation, and what its
// events report back.
#include <algorithm>

#include "base/decimal_text.h"
#include "web/page_message.h"
#include "web/page_scripts.h"
#include "web/status_texts.h"
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::ConfigurePage(TabId id, WebPage& page) {
  // Every frame hides what the lists name, private windows' too.
  page.AddDocumentScript(CosmeticFrameScript(cosmeticToken_), ScriptWorld::Isolated, ScriptFrames::All);
  if (ultraLightMode_) page.AddDocumentScript(kCleanupScript, ScriptWorld::Isolated, ScriptFrames::TopOnly);
  // Private windows neither offer nor save logins.
  if (!privateMode_) page.AddDocumentScript(kVaultScript, ScriptWorld::Isolated, ScriptFrames::TopOnly);
  page.AddDocumentScript(kTypingScript, ScriptWorld::Isolated, ScriptFrames::TopOnly);

  PageEvents events;
  AddPageStateEvents(id, events);
  AddDownloadEvents(id, events);
  AddPromptEvents(id, events);
  AddWindowEvents(id, events);
  page.SetEvents(std::move(events));
}

void WebViewHost::AddPageStateEvents(TabId id, PageEvents& events) {
  events.requestStarted = [this](WebRequest& request) { OnRequest(request); };
  events.messageReceived = [this, id](const WebMessage& message) { OnWebMessage(id, message); };
  events.loadFinished = [this, id](bool ok) { OnLoadFinished(id, ok); };
  events.loadProgress = [this, id](bool loading, std::int32_t percent) { OnLoadProgress(id, loading, percent); };
  events.titleChanged = [this, id](const std::u16string& title) { OnTitleChanged(id, title); };
  events.urlChanged = [this, id](const std::u16string& url) { OnUrlChanged(id, url); };
}

void WebViewHost::OpenPage(TabId id, WebPage& page, const std::u16string& target) {
  if (const auto it = entries_.find(id); it != entries_.end()) it->second.firstLoadPending = true;
  const auto saved = savedPages_.find(id);
  if (saved != savedPages_.end()) {
    const SavedPage previous = std::move(saved->second);
    savedPages_.erase(saved);
    // A tab sent elsewhere while it was unloaded opens where it was sent.
    if (previous.url == target && page.RestoreHistory(previous.history)) return;
  }
  page.Navigate(target);
}

void WebViewHost::OnUrlChanged(TabId id, const std::u16string& url) const {
  if (!onTitleOrUrlChanged || url.empty()) return;
  // The embed player is what an ultra-light watch page became; the tab
  // keeps the watch-page URL it was opened with.
  if (url.find(kEmbedPlayerMarker) != std::u16string::npos) return;
  onTitleOrUrlChanged(id, u"", url);
}

void WebViewHost::OnTitleChanged(TabId id, const std::u16string& title) const {
  if (!onTitleOrUrlChanged || title.empty()) return;
  onTitleOrUrlChanged(id, title, u"");
}

void WebViewHost::OnLoadFinished(TabId id, bool ok) {
  if (const auto it = entries_.find(id); it != entries_.end()) {
    it->second.firstLoadPending = false;
    if (ok) it->second.showedDocument = true;
  }
  Status(texts::PageLoaded(entries_.size(), blockedCount_));
}

void WebViewHost::OnLoadProgress(TabId id, bool loading, std::int32_t percent) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  it->second.loading = loading;
  if (!loading) it->second.firstLoadPending = false;
  it->second.loadPercent = std::clamp(percent, 0, 100);
  if (onRepaint) onRepaint();
}

void WebViewHost::OnWebMessage(TabId id, const WebMessage& message) {
  // Only our own script's world can post (the engine keeps page code out of
  // it), and a message counts only for the origin the page is showing.
  if (!message.text) return;
  const std::optional<PageMessage> parsed = ParsePageMessage(*message.text);
  if (!parsed) return;
  WebPage* page = PageOf(id);
  if (page == nullptr) return;
  const std::optional<std::u16string> origin = WebOrigin(page->Url());
  if (!origin || *origin != parsed->origin) return;
  if (parsed->kind == PageMessage::Kind::Typing) {
    entries_.at(id).typing = parsed->typing;
    return;
  }
  // Private windows neither offer nor save logins.
  if (privateMode_) return;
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
    case PageMessage::Kind::Typing: break;
  }
}

void WebViewHost::OnRequest(WebRequest& request) {
  if (!(adBlocker_.enabled || ultraLightMode_)) return;
  // The browser's own questions (element hiding) are never blocked.
  if (request.url.starts_with(kCosmeticScheme) && request.url.substr(kCosmeticScheme.size(), 1) == u":") return;
  const WebRequestView view{request.url, request.firstPartyUrl, request.type};
  if (!adBlocker_.ShouldBlock(view, ultraLightMode_)) return;
  request.block = true;
  ++blockedCount_;
}

std::optional<std::string> WebViewHost::AnswerCosmeticQuestion(std::u16string_view url) const {
  const std::optional<CosmeticQuestion> question = ParseCosmeticQuestion(url, cosmeticToken_);
  if (!question) return std::nullopt;
  const auto views = [](const std::vector<std::string>& items) {
    return std::vector<std::string_view>(items.begin(), items.end());
  };
  const std::vector<std::string_view> classes = views(question->classes), ids = views(question->ids),
                                      hrefTokens = views(question->hrefTokens);
  return adBlocker_.CosmeticSelectors(question->frameUrl, question->first, classes, ids, hrefTokens);
}

bool WebViewHost::ExecuteScriptForOrigin(TabId id, std::u16string_view origin,
                                         std::u16string_view script) {
  WebPage* page = PageOf(id);
  if (page == nullptr) return false;
  // The page may have navigated between the request and this answer; the
  // guard keeps one site's data out of another site's page.
  std::u16string guarded;
  guarded.reserve(6 * origin.size() + script.size() + 40);  // sized once: no stray copies
  guarded += u"if (location.origin === ";
  AppendJsStringLiteral(origin, guarded);
  guarded += u") {\n";
  guarded += script;
  guarded += u"\n}";
  page->ExecuteScript(guarded, ScriptWorld::Isolated);
  // Autofill answers carry passwords: leave no copy behind in freed memory.
  std::fill_n(static_cast<volatile char16_t*>(guarded.data()), guarded.size(), u'\0');
  return true;
}

}  // namespace zelm
