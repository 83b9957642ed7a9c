// The login store: the vault file's key and logins while unlocked. The
// vault starts locked, is unlocked by the master password (or created with
// it on first use) and stays unlocked until it is locked again; saves
// reuse the key derived at unlock, so saving never asks for the password.
//
// A save that cannot reach the disk loses nothing: the sealed file it
// meant to write stays in memory (it holds no secret in the clear), later
// saves retry, and unlocking again opens that newer copy instead of the
// older file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/safe_file.h"
#include "vault/vault_crypto.h"
#include "vault/vault_entry.h"
#include "vault/vault_file.h"

namespace zelm {

class PasswordVault {
 public:
  // `newVaultIterations` is the PBKDF2 count a vault created here gets.
  explicit PasswordVault(std::string path, std::uint32_t newVaultIterations = kNewVaultIterations,
                         FileSystem& fs = FileSystem::Real());
  ~PasswordVault();  // wipes
  PasswordVault(const PasswordVault&) = delete;
  PasswordVault& operator=(const PasswordVault&) = delete;

  const std::string& path() const { return path_; }
  bool unlocked() const { return unlocked_; }
  // The count the key in memory was derived with, written back by every
  // save; 0 while locked.
  std::uint32_t iterations() const { return iterations_; }

  // A vault exists: something (a file, even a folder) is at the path, or
  // an unsaved one is held in memory.
  bool VaultFileExists() const;

  // Changes that have not reached the file yet.
  bool HasUnsavedChanges() const { return dirty_ || !unsavedFile_.empty(); }

  // Opens the existing vault (the unsaved copy in memory first) with this
  // password, or creates a new empty one when there is none: any non-empty
  // password then becomes the master password and the file is written at
  // once. A failed first write still leaves the new vault unlocked, with
  // the failure returned; any other failure leaves the state as it was.
  VaultOutcome Unlock(std::u16string_view masterPassword);

  // Whether the password is the master password: checked against the key
  // in memory while unlocked, otherwise against the vault. Memory is not
  // touched.
  VaultOutcome VerifyMasterPassword(std::u16string_view masterPassword) const;

  // Encrypts the logins under a new nonce and replaces the file safely,
  // private to the user (0600, new folders 0700). A file in the way that
  // is not a readable vault is kept and the save refused. While locked
  // only an unsaved copy left from before can be written (else Locked);
  // on failure the change stays in memory for the next save.
  VaultOutcome WriteVaultFile();

  // A copy of the logins; empty while locked.
  std::vector<VaultEntry> SnapshotLogins() const;

  // Copies of the logins whose site is the normalised `site`, in vault
  // order; empty while locked.
  std::vector<VaultEntry> LoginsForSite(std::u16string_view site) const;

  // Whether a login with the normalised site, this user and this password
  // is stored already.
  bool HoldsLogin(std::u16string_view site, std::u16string_view user,
                  std::u16string_view password) const;

  // Replaces the password of the first login with the normalised site and
  // exactly this user, or appends a new login. Memory only; false while
  // locked or when the vault already holds kMaxVaultLogins logins.
  [[nodiscard]] bool StoreLogin(std::u16string_view site, std::u16string_view user, std::u16string_view password);

  // Drops every login with the normalised site and exactly this user and
  // saves when something was removed (the save's outcome is returned).
  // Nothing happens while locked.
  VaultOutcome RemoveLogins(std::u16string_view site, std::u16string_view user);

  // Locks: changes not yet saved are sealed into memory first, then the
  // key, the salt and every login are zeroed.
  void Lock();

  // Zeroes the key, the salt and every login and locks the vault; unsaved
  // changes are dropped.
  void WipeVault();

 private:
  // Reads the vault (the unsaved copy, else the file) and decrypts it with
  // a key derived from the password. On failure the key is zeroed and
  // `plaintext` holds nothing.
  VaultOutcome OpenFile(std::u16string_view password, VaultFileContents& file, VaultKey& key,
                        std::string& plaintext) const;
  VaultOutcome CreateNew(std::u16string_view password);
  // The file bytes of the logins in memory, sealed under a new nonce.
  VaultOutcome Seal(std::string& fileBytes) const;
  // A file at the path that is not a vault this program can read is the
  // user's only copy of something: it must not be replaced.
  VaultOutcome CheckFileMayBeReplaced() const;
  void Adopt(const VaultKey& key, const VaultSalt& salt, std::uint32_t iterations,
             std::vector<VaultEntry> logins);
  // Swaps in a new list after wiping every string of the old one.
  void ReplaceLogins(std::vector<VaultEntry> next);

  std::string path_;
  std::uint32_t newVaultIterations_;
  FileSystem& fs_;
  bool unlocked_ = false;
  VaultKey key_{};
  VaultSalt salt_{};
  std::uint32_t iterations_ = 0;
  std::vector<VaultEntry> logins_;
  bool dirty_ = false;       // logins changed since the last save that worked
  std::string unsavedFile_;  // sealed bytes a failed save could not write
};

}  // namespace zelm
