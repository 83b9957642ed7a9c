// The plaintext inside the vault file: a little-endian 32-bit count, then
// for each login its site, user and password, each a 32-bit byte length
// followed by that many bytes of UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vault/vault_entry.h"

namespace zelm {

// More logins than this make a list unreadable; the writer refuses to
// produce one, so a vault can never lock its owner out by growing.
inline constexpr std::uint32_t kMaxVaultLogins = 50000;

// The plaintext, built in one allocation of exactly its size so no copy of
// a password is left behind. False (and `plaintext` untouched) for more
// than kMaxVaultLogins logins or a string longer than a 32-bit length.
bool SerializeLogins(std::span<const VaultEntry> logins, std::string& plaintext);

// False for fewer than 4 bytes, a count above kMaxVaultLogins, or a string
// whose length or bytes run past the end; `logins` is then untouched and
// whatever was decoded is wiped. Invalid UTF-8 becomes U+FFFD; bytes after
// the last login are ignored.
bool ParseLogins(std::string_view plaintext, std::vector<VaultEntry>& logins);

}  // namespace zelm
