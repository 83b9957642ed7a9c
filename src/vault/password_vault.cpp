#include "vault/password_vault.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "vault/login_list.h"
#include "vault/vault_site.h"
#include "vault/vault_text.h"

namespace zelm {

PasswordVault::PasswordVault(std::string path, std::uint32_t newVaultIterations, FileSystem& fs)
    : path_(std::move(path)),
      newVaultIterations_(std::clamp(newVaultIterations, kMinVaultIterations, kMaxVaultIterations)),
      fs_(fs) {}

PasswordVault::~PasswordVault() { WipeVault(); }

bool PasswordVault::VaultFileExists() const {
  struct stat st {};
  return !path_.empty() && ::stat(path_.c_str(), &st) == 0;
}

bool PasswordVault::OpenFile(std::u16string_view password, VaultFileContents& file,
                             VaultKey& key, std::string& plaintext) const {
  // The header is checked before the key is derived, so a damaged or
  // hostile count costs nothing.
  if (!ReadVaultFile(path_, file)) return false;
  if (DeriveVaultKey(password, file.salt, file.iterations, key) &&
      DecryptVaultPayload(key, file.payload.nonce, file.payload.tag, file.payload.ciphertext,
                          plaintext)) {
    return true;
  }
  WipeBytes(key);
  return false;
}

bool PasswordVault::Unlock(std::u16string_view masterPassword) {
  if (masterPassword.empty() || path_.empty()) return false;
  if (!VaultFileExists()) return CreateNew(masterPassword);

  VaultFileContents file;
  VaultKey key{};
  std::string plaintext;
  std::vector<VaultEntry> logins;
  bool ok = OpenFile(masterPassword, file, key, plaintext) && ParseLogins(plaintext, logins);
  WipeString(plaintext);
  if (ok) {
    WipeVault();
    Adopt(key, file.salt, file.iterations, std::move(logins));
  }
  WipeBytes(key);
  return ok;
}

bool PasswordVault::CreateNew(std::u16string_view password) {
  VaultSalt salt{};
  VaultKey key{};
  if (!RandomBytes(salt) || !DeriveVaultKey(password, salt, newVaultIterations_, key)) {
    WipeBytes(key);
    return false;
  }
  WipeVault();
  Adopt(key, salt, newVaultIterations_, {});
  WipeBytes(key);
  if (WriteVaultFile()) return true;
  WipeVault();
  return false;
}

bool PasswordVault::VerifyMasterPassword(std::u16string_view masterPassword) const {
  if (masterPassword.empty() || !VaultFileExists()) return false;
  VaultFileContents file;
  VaultKey key{};
  std::string plaintext;
  const bool ok = OpenFile(masterPassword, file, key, plaintext);
  WipeString(plaintext);
  WipeBytes(key);
  return ok;
}

void PasswordVault::Adopt(const VaultKey& key, const VaultSalt& salt, std::uint32_t iterations,
                          std::vector<VaultEntry> logins) {
  key_ = key;
  salt_ = salt;
  iterations_ = iterations;
  ReplaceLogins(std::move(logins));
  unlocked_ = true;
}

bool PasswordVault::WriteVaultFile() {
  if (!unlocked_ || path_.empty()) return false;
  VaultFileContents file;
  // The count the key was derived with: writing any other number would
  // make the file unreadable with the same password.
  file.iterations = iterations_;
  file.salt = salt_;
  std::string plaintext;
  const bool sealed = SerializeLogins(logins_, plaintext) &&
                      EncryptVaultPayload(key_, plaintext, file.payload);
  WipeString(plaintext);
  if (!sealed) return false;
  // A temporary file left by an interrupted save would keep its old
  // permissions (or be a link to somewhere else) when opened again; the
  // new file must be created fresh so the vault ends up 0600.
  ::unlink((path_ + ".tmp").c_str());
  return static_cast<bool>(ReplaceFileSafely(path_, ComposeVaultFile(file), 0600, 0700, fs_));
}

std::vector<VaultEntry> PasswordVault::SnapshotLogins() const {
  return unlocked_ ? logins_ : std::vector<VaultEntry>{};
}

std::vector<VaultEntry> PasswordVault::LoginsForSite(std::u16string_view site) const {
  std::vector<VaultEntry> found;
  if (!unlocked_) return found;
  const std::u16string key = NormalizeSite(site);
  for (const VaultEntry& e : logins_) {
    if (e.site == key) found.push_back(e);
  }
  return found;
}

bool PasswordVault::StoreLogin(std::u16string_view site, std::u16string_view user,
                               std::u16string_view password) {
  if (!unlocked_) return false;
  const std::u16string key = NormalizeSite(site);
  for (VaultEntry& e : logins_) {
    if (e.site == key && e.user == user) {
      WipeString(e.password);
      e.password.assign(password);
      return true;
    }
  }
  if (logins_.size() >= kMaxVaultLogins) return false;
  if (logins_.size() == logins_.capacity()) {
    // Growing in place would move short strings by copying them and leave
    // the originals in freed memory; grow by copy and wipe instead.
    std::vector<VaultEntry> grown;
    grown.reserve(std::max<std::size_t>(8, logins_.size() * 2));
    grown.insert(grown.end(), logins_.begin(), logins_.end());
    ReplaceLogins(std::move(grown));
  }
  VaultEntry& added = logins_.emplace_back();
  added.site = key;
  added.user.assign(user);
  added.password.assign(password);
  return true;
}

void PasswordVault::RemoveLogins(std::u16string_view site, std::u16string_view user) {
  if (!unlocked_) return;
  const std::u16string key = NormalizeSite(site);
  std::vector<VaultEntry> kept;
  kept.reserve(logins_.size());
  for (const VaultEntry& e : logins_) {
    if (e.site != key || e.user != user) kept.push_back(e);
  }
  if (kept.size() == logins_.size()) {
    WipeEntries(kept);
    return;
  }
  ReplaceLogins(std::move(kept));
  WriteVaultFile();
}

void PasswordVault::ReplaceLogins(std::vector<VaultEntry> next) {
  WipeEntries(logins_);
  logins_ = std::move(next);
}

void PasswordVault::WipeVault() {
  WipeBytes(key_);
  WipeBytes(salt_);
  iterations_ = 0;
  WipeEntries(logins_);
  unlocked_ = false;
}

}  // namespace zelm
