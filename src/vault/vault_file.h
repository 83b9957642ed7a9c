// The vault file, "vault.bin". All integers little-endian, unsigned 32-bit:
//
//   offset  size  field
//        0     8  magic "ZELMVLT1"
//        8     4  format version, 1
//       12     4  PBKDF2 iteration count
//       16    16  salt
//       32    12  nonce (new for every write)
//       44    16  AES-GCM tag
//       60  rest  ciphertext of the login list, same length as the plaintext
//
// The header is not authenticated; a changed iteration count or salt just
// derives another key, and the tag check fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "vault/vault_crypto.h"
#include "vault/vault_outcome.h"

namespace zelm {

inline constexpr std::string_view kVaultMagic = "ZELMVLT1";
inline constexpr std::uint32_t kVaultFormatVersion = 1;
inline constexpr std::size_t kVaultHeaderSize = 60;
// Written into every new vault.
inline constexpr std::uint32_t kNewVaultIterations = 100000;
inline constexpr std::uint32_t kMinVaultIterations = 10000;
// A count above this cannot come from any sane writer; deriving with it
// would freeze the browser for minutes, so the file counts as damaged.
inline constexpr std::uint32_t kMaxVaultIterations = 10000000;
// kMaxVaultLogins logins of sane length fit well below this; a larger file
// is refused before a byte of it is read into memory.
inline constexpr std::int64_t kMaxVaultFileBytes = 64ll * 1024 * 1024;

struct VaultFileContents {
  std::uint32_t iterations = 0;
  VaultSalt salt{};
  SealedPayload payload;
};

// Checks and splits the bytes of a vault file without any cryptography:
// at least 60 bytes and the magic (else NotAVault), version 1 (else
// UnsupportedVersion) and an iteration count from kMinVaultIterations to
// kMaxVaultIterations (else IterationsOutOfRange).
VaultOutcome ParseVaultFile(std::string_view bytes, VaultFileContents& out);

// The file bytes for these contents, laid out as above.
std::string ComposeVaultFile(const VaultFileContents& contents);

// Reads the file without following a link and without waiting on a FIFO:
// anything but a regular file is NotRegularFile, one above
// kMaxVaultFileBytes is TooLarge before it is read, then it is parsed.
VaultOutcome ReadVaultFile(const std::string& path, VaultFileContents& out);

}  // namespace zelm
