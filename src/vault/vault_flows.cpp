#include "vault/vault_flows.h"

#include "vault/vault_site.h"
#include "vault/vault_text.h"
#include "web/page_scripts.h"

namespace zelm {
namespace {

constexpr std::u16string_view kSaveCaption = u"Zelm Browser — Cofre de Senhas";
constexpr std::u16string_view kErrorCaption = u"Cofre de Senhas";
constexpr std::u16string_view kWrongPassword = u"Senha mestra incorreta.";
constexpr std::u16string_view kNoUser = u"(sem usuario)";

}  // namespace

std::u16string BuildAutofillScript(const std::vector<VaultEntry>& logins) {
  constexpr std::u16string_view kHead = u"window.__zelmShowAutofill && window.__zelmShowAutofill([";
  constexpr std::u16string_view kTail = u"]);";
  // Worst case every character becomes a six-unit escape; sized once
  // so no partial copy of a password is left in a discarded buffer.
  std::size_t capacity = kHead.size() + kTail.size();
  for (const VaultEntry& e : logins) capacity += 16 + 6 * (e.user.size() + e.password.size());
  std::u16string script;
  script.reserve(capacity);
  script.append(kHead);
  for (std::size_t i = 0; i < logins.size(); ++i) {
    if (i > 0) script.push_back(u',');
    script.append(u"{u:");
    AppendJsStringLiteral(logins[i].user, script);
    script.append(u",p:");
    AppendJsStringLiteral(logins[i].password, script);
    script.push_back(u'}');
  }
  script.append(kTail);
  return script;
}

VaultFlows::VaultFlows(PasswordVault& vault, Dialogs& dialogs, bool isPrivateWindow,
                       RunPageScript runPageScript)
    : vault_(vault),
      dialogs_(dialogs),
      isPrivateWindow_(isPrivateWindow),
      runPageScript_(std::move(runPageScript)) {}

bool VaultFlows::PromptPassword(std::u16string_view promptWithFile,
                                std::u16string_view promptWithoutFile, std::u16string& password) {
  const bool exists = vault_.VaultFileExists();
  return dialogs_.PromptMasterPassword(!exists, exists ? promptWithFile : promptWithoutFile,
                                       password);
}

void VaultFlows::ShowWrongPassword() {
  dialogs_.ShowMessage(kErrorCaption, kWrongPassword, MessageIcon::Warning);
}

void VaultFlows::SaveLogin(std::u16string_view origin, std::u16string_view user,
                           std::u16string_view password) {
  // A page without an origin of its own would share its logins with every
  // other such page; asking the user and then storing nothing would be
  // worse than not asking.
  if (isPrivateWindow_ || password.empty() || !IsOriginSite(NormalizeSite(origin))) return;

  std::u16string question = u"Salvar login para ";
  question.append(origin);
  question.append(u"?\nUsuario: ");
  question.append(user.empty() ? kNoUser : user);
  if (!dialogs_.AskYesNo(kSaveCaption, question)) return;

  if (!vault_.unlocked()) {
    std::u16string typed;
    if (!PromptPassword(u"Digite sua senha mestra para salvar no cofre:",
                        u"Primeiro salvamento: defina sua senha mestra do cofre:", typed)) {
      WipeString(typed);
      return;
    }
    const bool unlocked = vault_.Unlock(typed);
    WipeString(typed);
    if (!unlocked) {
      ShowWrongPassword();
      return;
    }
  }
  // A failed save stays silent: the login is kept in memory and reaches
  // the file with the next save that works.
  if (vault_.StoreLogin(origin, user, password)) vault_.WriteVaultFile();
}

void VaultFlows::ShowAutofillSuggestions(TabId tab, std::u16string_view origin) {
  if (isPrivateWindow_ || !vault_.unlocked()) return;
  const std::u16string site = NormalizeSite(origin);
  if (!IsOriginSite(site)) return;
  std::vector<VaultEntry> logins = vault_.LoginsForSite(site);
  if (logins.empty()) return;
  std::u16string script = BuildAutofillScript(logins);
  WipeEntries(logins);
  if (runPageScript_) runPageScript_(tab, site, script);
  WipeString(script);
}

void VaultFlows::OpenVaultManager() {
  if (isPrivateWindow_) return;
  std::u16string typed;
  if (!PromptPassword(u"Digite sua senha mestra para visualizar as senhas salvas:",
                      u"Defina uma senha mestra para criptografar seu cofre local:", typed)) {
    WipeString(typed);
    return;
  }
  // An open vault still asks for the password, so the manager is shown
  // only to someone who knows it; a missing file is created anew.
  const bool ok = (!vault_.VaultFileExists() || !vault_.unlocked())
                      ? vault_.Unlock(typed)
                      : vault_.VerifyMasterPassword(typed);
  WipeString(typed);
  if (ok) {
    dialogs_.ShowVaultManager(vault_);
  } else {
    ShowWrongPassword();
  }
}

}  // namespace zelm
