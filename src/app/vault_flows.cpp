#include "app/vault_flows.h"

#include "app/app_texts.h"
#include "base/log.h"
#include "ui/chrome_texts.h"
#include "vault/vault_site.h"
#include "vault/vault_text.h"
#include "web/page_scripts.h"

namespace zelm {

std::u16string BuildFillScript(const VaultEntry& login) {
  constexpr std::u16string_view kHead = u"window.__zelmFill && window.__zelmFill(";
  constexpr std::u16string_view kTail = u");";
  // Worst case every character becomes a six-unit escape; sized once
  // so no partial copy of the password is left in a discarded buffer.
  std::u16string script;
  script.reserve(kHead.size() + kTail.size() + 8 + 6 * (login.user.size() + login.password.size()));
  script.append(kHead);
  AppendJsStringLiteral(login.user, script);
  script.push_back(u',');
  AppendJsStringLiteral(login.password, script);
  script.append(kTail);
  return script;
}

VaultFlows::VaultFlows(PasswordVault& vault, bool isPrivateWindow, VaultFlowPorts ports)
    : vault_(vault),
      isPrivateWindow_(isPrivateWindow),
      ports_(std::move(ports)),
      listGuard_(ports_.clock),
      barGuard_(ports_.clock) {}

VaultOutcome VaultFlows::Write() {
  const VaultOutcome outcome = vault_.WriteVaultFile();
  Notify(outcome);
  return outcome;
}

void VaultFlows::Notify(const VaultOutcome& outcome) {
  if (!ports_.keptNotice) return;
  if (outcome) {
    ports_.keptNotice(std::nullopt);
  } else if (outcome.failure == VaultFailure::WriteFailed || outcome.failure == VaultFailure::FileReplacedByDamaged ||
             outcome.failure == VaultFailure::Unreadable || IsDamagedFile(outcome.failure)) {
    ports_.keptNotice(VaultFailureMessage(outcome));
  }
}

void VaultFlows::ShowFailure(const VaultOutcome& outcome) {
  if (outcome) return;
  ports_.dialogs.ShowMessage(texts::kVaultCaption, VaultFailureMessage(outcome), MessageIcon::Warning);
}

bool VaultFlows::PromptAndUnlock(std::u16string_view promptWithFile, std::u16string_view promptWithoutFile) {
  const bool exists = vault_.VaultFileExists();
  std::u16string typed;
  if (!ports_.dialogs.PromptMasterPassword(!exists, exists ? promptWithFile : promptWithoutFile, typed)) {
    WipeString(typed);
    return false;
  }
  const VaultOutcome outcome = vault_.Unlock(typed);
  WipeString(typed);
  // A refused file, or a new vault whose first write failed, is said on
  // the notice line too; a wrong password is only the dialog's business.
  if (!outcome && outcome.failure != VaultFailure::WrongPasswordOrDamaged) Notify(outcome);
  if (!vault_.unlocked()) {
    ShowFailure(outcome);
    return false;
  }
  // A new vault whose first write failed is open all the same; the next
  // save retries and says why it failed.
  Used();
  return true;
}

void VaultFlows::OfferToSave(TabId tab, std::u16string_view origin, std::u16string_view user,
                             std::u16string_view password) {
  // A page without an origin of its own would share its logins with every
  // other such page; asking the user and then storing nothing would be
  // worse than not asking.
  if (isPrivateWindow_ || password.empty() || question_) return;
  const std::u16string site = NormalizeSite(origin);
  if (!IsOriginSite(site)) return;
  if (vault_.HoldsLogin(site, user, password)) {
    // Kept in memory by a save that failed: the user saving it again is
    // the next save, and says again why when the disk still refuses it.
    if (vault_.HasUnsavedChanges()) ShowFailure(Write());
    return;
  }
  if (declined_.contains({site, std::u16string(user)})) return;
  question_ = PendingSave{tab, std::u16string(origin), std::u16string(user), std::u16string(password)};
  questionText_ = SaveQuestionText(origin, user);
  ShowAgain();
  barGuard_.Shown();
}

void VaultFlows::ShowAgain() {
  if (suggestions_) ports_.views.ShowSuggestions(suggestions_->box);
  if (question_) ports_.views.ShowSaveBar(PlaceSaveBar(ports_.contentBox ? ports_.contentBox() : Rect{}));
}

void VaultFlows::DropQuestion() {
  if (!question_) return;
  WipeString(question_->user);
  WipeString(question_->password);
  question_.reset();
  questionText_.clear();
  ports_.views.HideSaveBar();
}

void VaultFlows::AnswerSave(bool save) {
  if (!question_) return;
  PendingSave login = std::move(*question_);
  DropQuestion();
  if (!save) declined_.insert({NormalizeSite(login.site), login.user});
  if (save && (vault_.unlocked() || PromptAndUnlock(texts::kEnterPasswordToSave, texts::kCreatePasswordOnFirstSave))) {
    StoreAndSave(login);
  }
  WipeString(login.user);
  WipeString(login.password);
}

void VaultFlows::OnSaveBarPress(bool save, const UserInput& input) {
  if (barGuard_.Takes(input)) AnswerSave(save);
}

void VaultFlows::StoreAndSave(const PendingSave& login) {
  Used();
  // Known already (it was locked when the question was asked): nothing to do.
  if (vault_.HoldsLogin(login.site, login.user, login.password) && !vault_.HasUnsavedChanges()) return;
  if (!vault_.StoreLogin(login.site, login.user, login.password)) {
    ports_.dialogs.ShowMessage(texts::kVaultCaption, texts::kVaultFull, MessageIcon::Warning);
    return;
  }
  ShowFailure(Write());
}

void VaultFlows::OnLoginFieldFocused(TabId tab, std::u16string_view origin, const Rect& field) {
  if (isPrivateWindow_) return;
  std::u16string site = NormalizeSite(origin);
  if (!IsOriginSite(site)) return;
  ShowSuggestionsFor(tab, std::move(site), field);
}

void VaultFlows::ShowSuggestionsFor(TabId tab, std::u16string site, const Rect& field) {
  OpenSuggestions open{tab, std::move(site), field, false, {}, {}};
  std::vector<std::u16string> labels;
  if (vault_.unlocked()) {
    std::vector<VaultEntry> logins = vault_.LoginsForSite(open.site);
    for (const VaultEntry& login : logins) {
      open.users.push_back(login.user);
      labels.push_back(login.user.empty() ? std::u16string(texts::kNoUserName) : login.user);
    }
    WipeEntries(logins);
  } else if (vault_.VaultFileExists()) {
    open.unlockRow = true;
    labels.emplace_back(texts::kUnlockVault);
  }
  const std::optional<Rect> view = ports_.viewBox ? ports_.viewBox(tab) : std::nullopt;
  if (labels.empty() || !view) {
    CloseSuggestions();
    return;
  }
  open.box =
      PlaceSuggestions(*view, field, static_cast<int>(labels.size()), ports_.pointer ? ports_.pointer() : std::nullopt);
  if (open.box.Width() <= 0) {
    CloseSuggestions();
    return;
  }
  list_.Reset(std::move(labels));
  suggestions_ = std::move(open);
  ports_.views.ShowSuggestions(suggestions_->box);
  listGuard_.Shown();
}

void VaultFlows::CloseSuggestions() {
  if (!suggestions_) return;
  suggestions_.reset();
  list_.Reset({});
  ports_.views.HideSuggestions();
}

bool VaultFlows::OnSuggestionKey(SuggestionKey key) {
  if (!suggestions_) return false;
  switch (list_.OnKey(key)) {
    case SuggestionList::Action::Ignored: return false;
    case SuggestionList::Action::Moved: ports_.views.ShowSuggestions(suggestions_->box); return true;
    case SuggestionList::Action::Choose: ChooseSuggestion(list_.Selected()); return true;
    case SuggestionList::Action::Close: CloseSuggestions(); return true;
  }
  return false;
}

bool VaultFlows::OnSuggestionKey(SuggestionKey key, const UserInput& input) {
  if (!suggestions_) return false;
  if (key != SuggestionKey::Escape && !listGuard_.Takes(input)) return true;
  return OnSuggestionKey(key);
}

void VaultFlows::OnSuggestionPress(int row, const UserInput& input) {
  if (listGuard_.Takes(input) && row >= 0) ChooseSuggestion(row);
}

void VaultFlows::ChooseSuggestion(int row) {
  if (!suggestions_ || row < 0 || row >= static_cast<int>(list_.Labels().size())) return;
  const OpenSuggestions open = std::move(*suggestions_);
  CloseSuggestions();
  if (open.unlockRow) {
    if (PromptAndUnlock(texts::kEnterPasswordToFill, texts::kCreatePasswordToEncrypt)) {
      ShowSuggestionsFor(open.tab, open.site, open.field);
    }
    return;
  }
  const auto index = static_cast<std::size_t>(row);
  std::vector<VaultEntry> logins = vault_.LoginsForSite(open.site);
  // The list may have changed since it was shown; only the login the user
  // saw in that row is ever sent.
  if (index < logins.size() && index < open.users.size() && logins[index].user == open.users[index]) {
    Used();
    std::u16string script = BuildFillScript(logins[index]);
    if (ports_.runPageScript) ports_.runPageScript(open.tab, open.site, script);
    WipeString(script);
  }
  WipeEntries(logins);
}

void VaultFlows::OpenVaultManager() {
  if (isPrivateWindow_) return;
  CloseSuggestions();
  // An open vault still asks for the password, so the manager is shown
  // only to someone who knows it.
  if (vault_.unlocked()) {
    std::u16string typed;
    if (!ports_.dialogs.PromptMasterPassword(false, texts::kEnterPasswordToView, typed)) {
      WipeString(typed);
      return;
    }
    const VaultOutcome verified = vault_.VerifyMasterPassword(typed);
    WipeString(typed);
    if (!verified) {
      ShowFailure(verified);
      return;
    }
  } else if (!PromptAndUnlock(texts::kEnterPasswordToView, texts::kCreatePasswordToEncrypt)) {
    return;
  }
  managerOpen_ = true;
  ports_.dialogs.ShowVaultManager(vault_);
  managerOpen_ = false;
  Used();
}

void VaultFlows::OnTimer() {
  if (!vault_.unlocked() || managerOpen_ || !ports_.clock) return;
  if (ports_.clock() - lastUse_ >= kVaultIdleLockNanos) LockNow();
}

void VaultFlows::LockNow() {
  CloseSuggestions();
  if (!vault_.unlocked()) return;
  // Sealed first, so a save that fails here loses nothing either: the
  // sealed copy stays in memory, and the next save or the exit retries it
  // (the exit tells the user when that fails too).
  vault_.Lock();
  if (!vault_.HasUnsavedChanges()) return;
  // The lock comes while the user is away, so nobody is shown this failure.
  if (const VaultOutcome saved = Write(); !saved) {
    const bool damaged = saved.failure == VaultFailure::FileReplacedByDamaged;
    LogFailure("cannot save the vault " + vault_.path() + " on locking" +
                   (damaged ? ": a damaged file is in its place and was kept" : ""),
               saved.error);
  }
}

void VaultFlows::SaveUnattended() {
  if (isPrivateWindow_ || !vault_.HasUnsavedChanges()) return;
  // Run when the display may be gone already: the log is the only place
  // left to say a failure, and the window's notice line is not touched.
  if (const VaultOutcome outcome = vault_.WriteVaultFile(); !outcome) {
    LogFailure("cannot save the vault " + vault_.path() + " at exit", outcome.error);
  }
}

void VaultFlows::SaveBeforeExit() {
  if (isPrivateWindow_ || !vault_.HasUnsavedChanges()) return;
  const VaultOutcome outcome = Write();
  if (outcome) return;
  ports_.dialogs.ShowMessage(texts::kVaultCaption, texts::LoginsLostAtExit(VaultSaveFailureCause(outcome)),
                             MessageIcon::Error);
}

}  // namespace zelm
