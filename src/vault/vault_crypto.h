// The vault's cryptography: PBKDF2-HMAC-SHA256 turns the master password
// into an AES-256 key, and AES-256-GCM seals the login list. A password is
// right exactly when the GCM tag verifies; nothing about it is stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zelm {

inline constexpr std::size_t kVaultKeySize = 32;
inline constexpr std::size_t kVaultSaltSize = 16;
inline constexpr std::size_t kVaultNonceSize = 12;
inline constexpr std::size_t kVaultTagSize = 16;

using VaultKey = std::array<std::uint8_t, kVaultKeySize>;
using VaultSalt = std::array<std::uint8_t, kVaultSaltSize>;
using VaultNonce = std::array<std::uint8_t, kVaultNonceSize>;
using VaultTag = std::array<std::uint8_t, kVaultTagSize>;

// Fills `out` from the system's cryptographic generator.
bool RandomBytes(std::span<std::uint8_t> out);

// Readies the cryptography for the process and leaves its clean-up to the
// process's end: the last save on the way out, which may run from an
// exit() handler (the display gone), must still be able to seal the vault.
void PrepareVaultCrypto();

// Overwrites a key (or any byte array) with zeros in a way the compiler
// cannot drop.
void WipeBytes(std::span<std::uint8_t> bytes);

// PBKDF2-HMAC-SHA256 over the UTF-8 form of `password` (unpaired
// surrogates become U+FFFD). The UTF-8 copy is wiped before returning. On
// failure `key` is zeroed.
bool DeriveVaultKey(std::u16string_view password, std::span<const std::uint8_t> salt,
                    std::uint32_t iterations, VaultKey& key);

struct SealedPayload {
  VaultNonce nonce{};
  VaultTag tag{};
  std::string ciphertext;  // same length as the plaintext
};

// AES-256-GCM under a fresh random nonce, no associated data.
bool EncryptVaultPayload(const VaultKey& key, std::string_view plaintext, SealedPayload& out);

// AES-256-GCM with the nonce given; EncryptVaultPayload is this with a
// random nonce. Never reuse a nonce under one key.
bool SealWithNonce(const VaultKey& key, const VaultNonce& nonce, std::string_view plaintext,
                   SealedPayload& out);

// False when the tag does not verify (wrong key or damaged data); no
// unauthenticated byte is ever left in `plaintext`.
bool DecryptVaultPayload(const VaultKey& key, const VaultNonce& nonce, const VaultTag& tag,
                         std::string_view ciphertext, std::string& plaintext);

}  // namespace zelm
