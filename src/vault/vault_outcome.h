// Why a vault operation failed, carried back to the flows so that each
// failure can be told apart in the message the user sees.
#pragma once

#include <cstdint>
#include <string>

namespace zelm {

enum class VaultFailure : std::int32_t {
  None,
  Unreadable,            // cannot be opened or read (errno in `error`)
  NotRegularFile,        // a folder, a FIFO, a device or a link in its place
  TooLarge,              // above kMaxVaultFileBytes; refused before reading
  NotAVault,             // shorter than the header or without the magic
  UnsupportedVersion,    // a format version this program does not write
  IterationsOutOfRange,  // a PBKDF2 count no sane writer produces
  WrongPasswordOrDamaged,  // the tag does not verify, or the list inside is cut
  FileReplacedByDamaged,   // a save found a damaged file in its place and kept it
  WriteFailed,           // the safe replace failed (errno in `error`)
  Locked,                // nothing to do while locked
  CryptoFailed,          // the system's cryptography refused (no random bytes)
};

// Never dropped silently: an unnoticed failure would lose the user's logins.
struct [[nodiscard]] VaultOutcome {
  VaultFailure failure = VaultFailure::None;
  int error = 0;  // errno of the failing call, for Unreadable and WriteFailed

  explicit operator bool() const { return failure == VaultFailure::None; }
  bool operator==(const VaultOutcome&) const = default;
};

// Whether the file on disk is unusable whatever password is typed: its
// header is damaged or from another version, or it is no regular file.
bool IsDamagedFile(VaultFailure failure);

// The sentence the flows show for a failure, in the program's language.
// A write failure names its cause (read-only disk, full disk, permission)
// and says that the change is kept in memory and saved on the next try.
std::u16string VaultFailureMessage(const VaultOutcome& outcome);

// Only the cause of a failed save ("o disco está cheio."), for messages
// that say themselves what happens to the change.
std::u16string VaultSaveFailureCause(const VaultOutcome& outcome);

}  // namespace zelm
