// The vault manager's list of saved logins: what its lines say and what
// "Copiar senha" and "Remover" do with the selected one. The window itself
// is sized and labelled by ui/vault_dialogs.h.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "vault/vault_entry.h"
#include "vault/vault_outcome.h"

namespace zelm {

class PasswordVault;

// One line of the manager's list: site, user (or "(sem usuario)") and the
// password masked with a fixed number of dots, so neither the password
// nor its length is on the screen; "Copiar senha" is the way to use it.
std::u16string VaultListLine(const VaultEntry& entry);

// The manager's list: the logins as last listed, line i being login i.
class VaultManagerList {
 public:
  explicit VaultManagerList(PasswordVault& vault);
  ~VaultManagerList();  // wipes the copies
  VaultManagerList(const VaultManagerList&) = delete;
  VaultManagerList& operator=(const VaultManagerList&) = delete;

  // Reloads the logins from the vault (none while it is locked).
  void Fill();
  std::vector<std::u16string> Lines() const;

  // The password "Copiar senha" puts on the clipboard for the selected
  // line; none for no or a stale selection and for an empty password.
  std::optional<std::u16string> PasswordToCopy(int selected) const;

  // The row selected when the manager opens: the first, so "Copiar senha"
  // works at once; -1 for an empty list.
  int InitialSelection() const { return listed_.empty() ? -1 : 0; }

  // "Remover": drops every login with that line's site and user (the vault
  // saves itself) and lists again. nullopt when the selection was not
  // valid, otherwise how the save went.
  std::optional<VaultOutcome> Remove(int selected);

 private:
  const VaultEntry* At(int selected) const;

  PasswordVault& vault_;
  std::vector<VaultEntry> listed_;
};

}  // namespace zelm
