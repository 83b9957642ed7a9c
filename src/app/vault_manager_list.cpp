/*
 * Works on its own copy of the vault's logins: Fill takes a snapshot, and the row numbers passed
 * to the other methods index that snapshot, not the vault's current contents.
 */
#include "app/vault_manager_list.h"

#include "ui/chrome_texts.h"

#include "vault/password_vault.h"

namespace zelm {

std::u16string VaultListLine(const VaultEntry& entry) {
  std::u16string line = entry.site;
  line += texts::kVaultColumnGap;
  line += entry.user.empty() ? texts::kNoUserName : std::u16string_view(entry.user);
  line += texts::kVaultColumnGap;
  line += texts::kMaskedPassword;
  return line;
}

VaultManagerList::VaultManagerList(PasswordVault& vault) : vault_(vault) {}

VaultManagerList::~VaultManagerList() { WipeEntries(listed_); }

void VaultManagerList::Fill() {
  // Wiped before the assignment, which would otherwise release the old strings with their
  // passwords still in memory.
  WipeEntries(listed_);
  listed_ = vault_.SnapshotLogins();
}

std::vector<std::u16string> VaultManagerList::Lines() const {
  std::vector<std::u16string> lines;
  lines.reserve(listed_.size());
  for (const VaultEntry& entry : listed_) lines.push_back(VaultListLine(entry));
  return lines;
}

// The pointer leads into `listed_`, so it is good only until the next Fill.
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
  // Runs whether or not the save succeeded, so the rows match what the vault now holds; `entry`
  // dangles from here on.
  Fill();
  return outcome;
}

}  // namespace zelm
