#include "app/page_prompts.h"

#include <vector>

#include "app/app_texts.h"
#include "app/external_links.h"
#include "web/page_message.h"

namespace zelm {

std::u16string_view PermissionAction(SitePermission permission) {
  switch (permission) {
    case SitePermission::Geolocation: return texts::kLocationPermission;
    case SitePermission::Notifications: return texts::kNotificationsPermission;
    case SitePermission::Camera: return texts::kCameraPermission;
    case SitePermission::Microphone: return texts::kMicrophonePermission;
    case SitePermission::CameraAndMicrophone: return texts::kCameraAndMicrophonePermission;
    case SitePermission::ScreenCapture: return texts::kScreenCapturePermission;
    case SitePermission::PointerLock: return texts::kPointerLockPermission;
  }
  return texts::kOtherPermission;
}

std::u16string CertificateErrorText(std::int32_t code, const std::u16string& engineText) {
  switch (code) {
    case -200: return std::u16string(texts::kCertificateWrongName);
    case -201: return std::u16string(texts::kCertificateDate);
    case -202: return std::u16string(texts::kCertificateAuthority);
    case -206: return std::u16string(texts::kCertificateRevoked);
    case -207: return std::u16string(texts::kCertificateInvalid);
    case -208: return std::u16string(texts::kCertificateWeakSignature);
    case -211: return std::u16string(texts::kCertificateWeakKey);
    default: break;
  }
  return engineText.empty() ? std::u16string(texts::kCertificateUntrusted) : engineText;
}

std::u16string HostOf(const std::u16string& url) { return WebHost(url).value_or(url); }

std::optional<bool> PermissionMemory::Answer(const std::u16string& origin, SitePermission permission) const {
  const auto it = answers_.find({origin, permission});
  if (it == answers_.end()) return std::nullopt;
  return it->second;
}

void PermissionMemory::Remember(const std::u16string& origin, SitePermission permission, bool allowed) {
  answers_[{origin, permission}] = allowed;
}

PagePrompts::~PagePrompts() {
  for (auto& [tab, questions] : waiting_) {
    for (Question& question : questions) Settle(question, false);
  }
}

void PagePrompts::OnPermissionRequested(TabId tab, PermissionRequest request) {
  if (const std::optional<bool> known = memory_.Answer(request.origin, request.permission)) {
    if (request.answer) request.answer(*known);
    return;
  }
  Ask(tab, std::move(request));
}

void PagePrompts::OnCertificateError(TabId tab, CertificateProblem problem) {
  // Only the page itself may be let through by the user; a frame or a
  // resource is refused, never asked about.
  if (!problem.mainFrame) {
    if (problem.proceed) problem.proceed(false);
    return;
  }
  Ask(tab, std::move(problem));
}

void PagePrompts::OnNotification(const PageNotification& notification) {
  // It waits over a tab of its own site, one on screen first; never over
  // another site's page, whose words it would seem to be.
  std::optional<TabId> own;
  for (const Space& space : setup_.state.spaces) {
    for (const Tab& tab : space.tabs) {
      if (!setup_.host.HasPage(tab.id) || WebOrigin(tab.url) != notification.origin) continue;
      if (!own || setup_.host.ShownBoundsOf(tab.id)) own = tab.id;
      if (setup_.host.ShownBoundsOf(tab.id)) break;
    }
  }
  // No page of that site is open: it is dropped, as a closed notification
  // would be.
  if (own) Ask(*own, notification);
}

void PagePrompts::OnManyDownloads(TabId tab, ManyDownloadsQuestion question) { Ask(tab, std::move(question)); }

void PagePrompts::OnExternalLink(TabId tab, ExternalLinkQuestion question) { Ask(tab, std::move(question)); }

void PagePrompts::Ask(TabId tab, Question question) {
  waiting_[tab].push_back(std::move(question));
  Refresh();
}

void PagePrompts::Settle(Question& question, bool accept) {
  const auto answer = [accept](auto& reply) {
    if (reply) std::exchange(reply, nullptr)(accept);
  };
  if (auto* permission = std::get_if<PermissionRequest>(&question)) answer(permission->answer);
  if (auto* problem = std::get_if<CertificateProblem>(&question)) answer(problem->proceed);
  if (auto* downloads = std::get_if<ManyDownloadsQuestion>(&question)) answer(downloads->answer);
  if (auto* link = std::get_if<ExternalLinkQuestion>(&question)) answer(link->answer);
}

const std::u16string* PagePrompts::AskingOrigin(const Question& question) {
  if (const auto* permission = std::get_if<PermissionRequest>(&question)) return &permission->origin;
  if (const auto* downloads = std::get_if<ManyDownloadsQuestion>(&question)) return &downloads->origin;
  if (const auto* link = std::get_if<ExternalLinkQuestion>(&question)) return &link->origin;
  return nullptr;
}

void PagePrompts::OnButton(PromptButton button) {
  if (!cardTab_ || button == PromptButton::None) return;
  const TabId tab = *cardTab_;
  auto it = waiting_.find(tab);
  if (it == waiting_.end() || it->second.empty()) return;
  Question question = std::move(it->second.front());
  it->second.pop_front();
  const bool accept = button == PromptButton::Accept;
  if (const auto* permission = std::get_if<PermissionRequest>(&question)) {
    const std::u16string origin = permission->origin;
    const SitePermission kind = permission->permission;
    memory_.Remember(origin, kind, accept);
    Settle(question, accept);
    // The same question waiting anywhere else has its answer now.
    for (auto& [other, questions] : waiting_) {
      for (auto q = questions.begin(); q != questions.end();) {
        const auto* same = std::get_if<PermissionRequest>(&*q);
        if (same && same->origin == origin && same->permission == kind) {
          Settle(*q, accept);
          q = questions.erase(q);
        } else {
          ++q;
        }
      }
    }
  } else {
    if (const auto* problem = std::get_if<CertificateProblem>(&question);
        problem && accept && problem->proceed && setup_.certificatePassed) {
      setup_.certificatePassed(problem->url);
    }
    Settle(question, accept);
    // "Voltar" goes back to where the user came from; with nowhere to go,
    // the engine's own error page stays.
    if (!accept && std::holds_alternative<CertificateProblem>(question)) setup_.host.GoBack(tab);
  }
  Refresh();
}

void PagePrompts::OnCardInput(PromptButton button, const UserInput& input) {
  if (guard_.Takes(input)) OnButton(button);
}

void PagePrompts::OnPageChanged(TabId tab, const std::u16string& url) {
  const auto it = waiting_.find(tab);
  if (it == waiting_.end()) return;
  const std::optional<std::u16string> origin = WebOrigin(url);
  for (auto q = it->second.begin(); q != it->second.end();) {
    const std::u16string* asking = AskingOrigin(*q);
    if (asking && *asking != origin) {
      Settle(*q, false);
      q = it->second.erase(q);
    } else {
      ++q;
    }
  }
  Refresh();
}

void PagePrompts::Drop(TabId tab) {
  const auto it = waiting_.find(tab);
  if (it == waiting_.end()) return;
  std::deque<Question> questions = std::move(it->second);
  waiting_.erase(it);
  for (Question& question : questions) Settle(question, false);
  Refresh();
}

void PagePrompts::SetHidden(bool hidden) {
  hidden_ = hidden;
  Refresh();
}

std::optional<TabId> PagePrompts::TabToAsk() const {
  // The active tab first, then any other pane of the split on screen.
  std::vector<TabId> candidates;
  if (const Space* space = setup_.state.ActiveSpace(); space && space->activeTabId) {
    candidates.push_back(*space->activeTabId);
  }
  for (const auto& [tab, questions] : waiting_) candidates.push_back(tab);
  for (TabId tab : candidates) {
    const auto it = waiting_.find(tab);
    if (it == waiting_.end() || it->second.empty()) continue;
    if (setup_.host.ShownBoundsOf(tab)) return tab;
  }
  return std::nullopt;
}

PromptCard PagePrompts::CardFor(const Question& question, const Rect& bounds) const {
  if (const auto* permission = std::get_if<PermissionRequest>(&question)) {
    return MakePermissionCard(
        bounds, HostOf(permission->origin),
        {texts::SiteWants(PermissionAction(permission->permission)), texts::Origin(permission->origin)});
  }
  if (const auto* notification = std::get_if<PageNotification>(&question)) {
    // Titled by the browser with the site; the site's own title is a line
    // of the card, like its message.
    std::vector<std::u16string> lines;
    for (const std::u16string* text : {&notification->title, &notification->message}) {
      if (!text->empty()) lines.push_back(*text);
    }
    return MakeNoticeCard(bounds, texts::NotificationFrom(HostOf(notification->origin)), std::move(lines));
  }
  if (const auto* downloads = std::get_if<ManyDownloadsQuestion>(&question)) {
    return MakePermissionCard(bounds, HostOf(downloads->origin),
                              {texts::SiteWants(texts::kManyDownloadsPermission), texts::Origin(downloads->origin)});
  }
  if (const auto* link = std::get_if<ExternalLinkQuestion>(&question)) {
    PromptCard card = MakePermissionCard(
        bounds, std::u16string(texts::kOpenInOtherApp),
        {texts::SiteOpensScheme(HostOf(link->origin), SchemeOf(link->url)), texts::Origin(link->origin)});
    card.refuseLabel = texts::kDontOpen;
    card.acceptLabel = texts::kOpen;
    return card;
  }
  const auto& problem = std::get<CertificateProblem>(question);
  const std::u16string host = HostOf(problem.url);
  std::vector<std::u16string> lines{
      texts::CertificateUntrustedFor(host),
      texts::CertificateReasonLine(CertificateErrorText(problem.code, problem.error)),
      std::u16string(texts::kImpersonationRisk),
      std::u16string(texts::kImpersonationRiskExamples),
  };
  if (!problem.overridable) lines.emplace_back(texts::kCertificateCannotProceed);
  return MakeWarningCard(bounds, texts::ConnectionUnsafe(host), std::move(lines), problem.overridable);
}

void PagePrompts::Refresh() {
  // A page that went away (tab closed or unloaded) takes its questions
  // with it: they are refused.
  for (auto& [tab, questions] : waiting_) {
    if (setup_.host.HasPage(tab)) continue;
    for (Question& question : questions) Settle(question, false);
    questions.clear();
  }
  std::optional<PromptCard> card;
  std::optional<TabId> cardTab = hidden_ ? std::nullopt : TabToAsk();
  if (cardTab) {
    const Rect b = *setup_.host.ShownBoundsOf(*cardTab);
    card = CardFor(waiting_.at(*cardTab).front(), {b.left, b.top, b.right, b.bottom});
  }
  for (auto it = waiting_.begin(); it != waiting_.end();) {
    it = it->second.empty() ? waiting_.erase(it) : std::next(it);
  }
  if (card == card_ && cardTab == cardTab_) return;
  card_ = std::move(card);
  cardTab_ = cardTab;
  // Whatever changed on the card, the user has not seen it yet.
  if (card_) guard_.Shown();
  if (view_) {
    if (card_) {
      view_->ShowPromptCard(*card_);
    } else {
      view_->HidePromptCard();
    }
  }
  if (setup_.changed) setup_.changed();
}

}  // namespace zelm
