#include "vault/login_list.h"

#include "base/little_endian.h"
#include "base/utf.h"
#include "vault/vault_text.h"

namespace zelm {
namespace {

// The smallest login: three empty strings, each a 4-byte length.
constexpr std::size_t kMinLoginBytes = 12;

// Reads one length-prefixed string at `at`, advancing it.
bool ReadString(std::string_view bytes, std::size_t& at, std::u16string& out) {
  if (bytes.size() - at < 4) return false;
  const std::uint32_t length = ReadU32Le(bytes, at);
  at += 4;
  if (length > bytes.size() - at) return false;
  DecodeUtf8(bytes.substr(at, length), out);
  at += length;
  return true;
}

}  // namespace

bool SerializeLogins(std::span<const VaultEntry> logins, std::string& plaintext) {
  if (logins.size() > kMaxVaultLogins) return false;
  std::size_t total = 4;
  for (const VaultEntry& e : logins) {
    for (const std::u16string* s : {&e.site, &e.user, &e.password}) {
      const std::size_t length = Utf8Length(*s, UtfRule::Strict);
      if (length > UINT32_MAX) return false;
      total += 4 + length;
    }
  }
  std::string out;
  out.reserve(total);
  AppendU32Le(std::uint32_t(logins.size()), out);
  for (const VaultEntry& e : logins) {
    for (const std::u16string* s : {&e.site, &e.user, &e.password}) {
      AppendU32Le(std::uint32_t(Utf8Length(*s, UtfRule::Strict)), out);
      AppendUtf8(*s, out, UtfRule::Strict);
    }
  }
  WipeString(plaintext);
  plaintext = std::move(out);
  return true;
}

bool ParseLogins(std::string_view plaintext, std::vector<VaultEntry>& logins) {
  if (plaintext.size() < 4) return false;
  const std::uint32_t count = ReadU32Le(plaintext, 0);
  if (count > kMaxVaultLogins) return false;
  std::size_t at = 4;
  // A count the bytes cannot hold is refused before anything is allocated;
  // otherwise the list is reserved once, so no entry is ever moved and
  // left behind in freed memory.
  if (count > (plaintext.size() - at) / kMinLoginBytes) return false;
  std::vector<VaultEntry> parsed;
  parsed.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    VaultEntry& e = parsed.emplace_back();
    if (!ReadString(plaintext, at, e.site) || !ReadString(plaintext, at, e.user) ||
        !ReadString(plaintext, at, e.password)) {
      WipeEntries(parsed);
      return false;
    }
  }
  WipeEntries(logins);
  logins = std::move(parsed);
  return true;
}

}  // namespace zelm
