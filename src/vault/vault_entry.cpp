#include "vault/vault_entry.h"

#include "vault/vault_text.h"

namespace zelm {

void WipeEntries(std::vector<VaultEntry>& entries) {
  for (VaultEntry& e : entries) {
    WipeString(e.site);
    WipeString(e.user);
    WipeString(e.password);
  }
  entries.clear();
}

}  // namespace zelm
