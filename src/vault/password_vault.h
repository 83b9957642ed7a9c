// The login store: the vault file's key and logins while unlocked. The
// vault starts locked, is unlocked by the master password (or created with
// it on first use) and stays unlocked until it is wiped; saves reuse the
// key derived at unlock, so saving never asks for the password.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/safe_file.h"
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

  // Something (a file, even a folder) exists at the path.
  bool VaultFileExists() const;

  // Opens the existing vault with this password, or creates a new empty
  // one when no file exists (any non-empty password then becomes the
  // master password, and the file is written at once). On failure the
  // vault keeps the state it had.
  bool Unlock(std::u16string_view masterPassword);

  // Whether the password opens the file; memory is not touched.
  bool VerifyMasterPassword(std::u16string_view masterPassword) const;

  // Encrypts the logins under a new nonce and replaces the file safely,
  // private to the user (0600, new folders 0700). False while locked.
  bool WriteVaultFile();

  // A copy of the logins; empty while locked.
  std::vector<VaultEntry> SnapshotLogins() const;

  // Copies of the logins whose site is the normalised `site`, in vault
  // order; empty while locked.
  std::vector<VaultEntry> LoginsForSite(std::u16string_view site) const;

  // Replaces the password of the first login with the normalised site and
  // exactly this user, or appends a new login. Memory only; false while
  // locked or when the vault already holds kMaxVaultLogins logins.
  bool StoreLogin(std::u16string_view site, std::u16string_view user,
                  std::u16string_view password);

  // Drops every login with the normalised site and exactly this user and
  // saves when something was removed. Nothing happens while locked.
  void RemoveLogins(std::u16string_view site, std::u16string_view user);

  // Zeroes the key, the salt and every login and locks the vault.
  void WipeVault();

 private:
  // Reads the file and decrypts it with a key derived from the password.
  // On failure the key is zeroed and `plaintext` holds nothing.
  bool OpenFile(std::u16string_view password, VaultFileContents& file, VaultKey& key,
                std::string& plaintext) const;
  bool CreateNew(std::u16string_view password);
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
};

}  // namespace zelm
