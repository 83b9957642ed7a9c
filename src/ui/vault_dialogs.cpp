#include "ui/vault_dialogs.h"

#include "vault/password_vault.h"

namespace zelm {

Rect CenteredOver(const Rect& owner, int width, int height) {
  return Rect::Sized(owner.left + (owner.Width() - width) / 2, owner.top + (owner.Height() - height) / 2, width,
                     height);
}

namespace master_password_dialog {

std::u16string_view Title(bool createMode) {
  return createMode ? u"Criar Senha Mestra \u2014 Zelm Browser" : u"Senha Mestra \u2014 Zelm Browser";
}

std::u16string_view ConfirmLabel(bool createMode) { return createMode ? u"Criar e Salvar" : u"Confirmar"; }

Verdict Judge(bool createMode, std::u16string_view typed, std::u16string_view repeated) {
  if (!Confirms(typed)) return Verdict::Cancel;
  return createMode && typed != repeated ? Verdict::Mismatch : Verdict::Accept;
}

}  // namespace master_password_dialog

std::u16string VaultListLine(const VaultEntry& entry) {
  std::u16string line = entry.site;
  line += u"   |   ";
  line += entry.user.empty() ? std::u16string_view(u"(sem usuario)") : std::u16string_view(entry.user);
  line += u"   |   ";
  line += u"\u2022\u2022\u2022\u2022\u2022\u2022\u2022\u2022";
  return line;
}

VaultManagerList::VaultManagerList(PasswordVault& vault) : vault_(vault) {}

VaultManagerList::~VaultManagerList() { WipeEntries(listed_); }

void VaultManagerList::Fill() {
  WipeEntries(listed_);
  listed_ = vault_.SnapshotLogins();
}

std::vector<std::u16string> VaultManagerList::Lines() const {
  std::vector<std::u16string> lines;
  lines.reserve(listed_.size());
  for (const VaultEntry& entry : listed_) lines.push_back(VaultListLine(entry));
  return lines;
}

const VaultEntry* VaultManagerList::At(int selected) const {
  if (selected < 0 || static_cast<std::size_t>(selected) >= listed_.size()) return nullptr;
  return &listed_[static_cast<std::size_t>(selected)];
}

std::optional<std::u16string> VaultManagerList::PasswordToCopy(int selected) const {
  const VaultEntry* entry = At(selected);
  if (!entry || entry->password.empty()) return std::nullopt;
  return entry->password;
}

std::optional<VaultOutcome> VaultManagerList::Remove(int selected) {
  const VaultEntry* entry = At(selected);
  if (!entry) return std::nullopt;
  // `entry` is our own copy: the vault's removal leaves it intact.
  const VaultOutcome outcome = vault_.RemoveLogins(entry->site, entry->user);
  Fill();
  return outcome;
}

}  // namespace zelm
