// The questions pages raise that the user answers on a card over the page:
// a site asking for a permission, and a page whose certificate is not
// trusted. Each tab keeps its questions in order; the card shows the first
// one of a tab that is on screen, and switching away keeps it waiting.
//
// A site's notification, when no notification service of the desktop
// shows it, waits in the same line over a tab of that site (one on screen
// first), titled "Notificação de <site>", with "Fechar".
//
// A page that starts downloads on its own (page_downloads.h) is asked about
// once on the same card, and so is a link the page wants opened in another
// program (external_links.h); the card names the site, and the link's
// scheme.
//
// Permission answers are remembered per site and permission until the
// browser ends, never on disk: a private window runs as its own process
// and forgets them with it. A certificate is never taken without the user
// choosing "Continuar mesmo assim (inseguro)", and a frame or resource
// with a bad certificate is refused without asking.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "app/input_protection.h"
#include "app/prompt_card.h"
#include "model/browser_state.h"
#include "web/page_events.h"
#include "web/webview_host.h"

namespace zelm {

// "saber a sua localização", "mostrar notificações", ...
std::u16string_view PermissionAction(SitePermission permission);
// The certificate error in words; the engine's own description for one
// without a Portuguese text.
std::u16string CertificateErrorText(std::int32_t code, const std::u16string& engineText);
// "host:port" of a URL ("http://a.test:8080/x" -> "a.test:8080"); the URL
// itself when it has no web origin.
std::u16string HostOf(const std::u16string& url);

// The questions of the browser's own rules about a page, answered once.
struct ManyDownloadsQuestion {
  std::u16string origin;
  std::function<void(bool allowed)> answer;
};
struct ExternalLinkQuestion {
  std::u16string origin;
  std::u16string url;
  std::function<void(bool open)> answer;
};

class PermissionMemory {
 public:
  std::optional<bool> Answer(const std::u16string& origin, SitePermission permission) const;
  void Remember(const std::u16string& origin, SitePermission permission, bool allowed);

 private:
  std::map<std::pair<std::u16string, SitePermission>, bool> answers_;
};

class PromptCardView {
 public:
  virtual ~PromptCardView() = default;
  // Shows the card (or repaints it with a new one) in front of the page and
  // gives it the keyboard, so Escape reaches it.
  virtual void ShowPromptCard(const PromptCard& card) = 0;
  virtual void HidePromptCard() = 0;
};

class PagePrompts {
 public:
  struct Setup {
    BrowserState& state;
    WebViewHost& host;
    std::function<void()> changed;  // a card came or went: redraw
    // The user let a page with an untrusted certificate through.
    std::function<void(const std::u16string& url)> certificatePassed = {};
    std::function<SteadyNanos()> clock;
  };

  explicit PagePrompts(Setup setup) : setup_(std::move(setup)), guard_(setup_.clock) {}
  ~PagePrompts();  // questions still open are refused
  PagePrompts(const PagePrompts&) = delete;
  PagePrompts& operator=(const PagePrompts&) = delete;

  void AttachView(PromptCardView& view) { view_ = &view; }

  void OnPermissionRequested(TabId tab, PermissionRequest request);
  void OnCertificateError(TabId tab, CertificateProblem problem);
  void OnNotification(const PageNotification& notification);
  void OnManyDownloads(TabId tab, ManyDownloadsQuestion question);
  void OnExternalLink(TabId tab, ExternalLinkQuestion question);
  // A button of the card shown; Escape and closing the card refuse.
  void OnButton(PromptButton button);
  // The user pressed on `button` of the card, or a key meaning it: it
  // counts only when the input protection takes it.
  void OnCardInput(PromptButton button, const UserInput& input);
  // The tab shows a new address: a site it left gets no for what it asked.
  void OnPageChanged(TabId tab, const std::u16string& url);
  // The tab is closed or unloaded: its questions are refused.
  void Drop(TabId tab);
  // The shown tabs or their places changed: the card follows.
  void Refresh();
  // While a page fills the screen nothing is drawn over it.
  void SetHidden(bool hidden);

  // The card on screen, if any, and the tab it asks for.
  const std::optional<PromptCard>& Card() const { return card_; }
  std::optional<TabId> CardTab() const { return cardTab_; }
  const PermissionMemory& Memory() const { return memory_; }

 private:
  using Question = std::variant<PermissionRequest, CertificateProblem, PageNotification, ManyDownloadsQuestion,
                                ExternalLinkQuestion>;
  // The origin a question asks for, which the tab leaving it refuses;
  // nullptr for one that outlives the page (a warning, a notification).
  static const std::u16string* AskingOrigin(const Question& question);
  void Ask(TabId tab, Question question);
  static void Settle(Question& question, bool accept);
  std::optional<TabId> TabToAsk() const;
  PromptCard CardFor(const Question& question, const Rect& bounds) const;

  Setup setup_;
  PromptCardView* view_ = nullptr;
  PermissionMemory memory_;
  std::unordered_map<TabId, std::deque<Question>> waiting_;
  std::optional<PromptCard> card_;
  std::optional<TabId> cardTab_;
  PromptInputGuard guard_;
  bool hidden_ = false;
};

}  // namespace zelm
