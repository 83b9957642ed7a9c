// One saved login and the rule for letting go of logins: passwords are
// overwritten before their memory is released.
#pragma once

#include <string>
#include <vector>

namespace zelm {

struct VaultEntry {
  std::u16string site;  // normalised: lower-case scheme, host and port, no path
  std::u16string user;  // may be empty
  std::u16string password;

  bool operator==(const VaultEntry&) const = default;
};

// Zeroes every site, user and password and empties the list.
void WipeEntries(std::vector<VaultEntry>& entries);

}  // namespace zelm
