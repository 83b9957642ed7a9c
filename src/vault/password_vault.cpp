#include "vault/password_vault.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "vault/login_list.h"
#include "vault/vault_site.h"
#include "vault/vault_text.h"

namespace zelm {

PasswordVault::PasswordVault(std::string path, std::uint32_t newVaultIterations, FileSystem& fs)
    : path_(std::move(path)),
      newVaultIterations_(std::clamp(newVaultIterations, kMinVaultIterations, kMaxVaultIterations)),
      fs_(fs) {
  PrepareVaultCrypto();
}

PasswordVault::~PasswordVault() { WipeVault(); }

bool PasswordVault::VaultFileExists() const {
  struct stat st {};
  return !unsavedFile_.empty() || (!path_.empty() && ::lstat(path_.c_str(), &st) == 0);
}

VaultOutcome PasswordVault::OpenFile(std::u16string_view password, VaultFileContents& file,
                                     VaultKey& key, std::string& plaintext) const {
  // The header is checked before the key is derived, so a damaged or
  // hostile count costs nothing.
  const VaultOutcome read = unsavedFile_.empty() ? ReadVaultFile(path_, file)
                                                 : ParseVaultFile(unsavedFile_, file);
  if (!read) return read;
  if (DeriveVaultKey(password, file.salt, file.iterations, key) &&
      DecryptVaultPayload(key, file.payload.nonce, file.payload.tag, file.payload.ciphertext,
                          plaintext)) {
    return {};
  }
  WipeBytes(key);
  return {VaultFailure::WrongPasswordOrDamaged};
}

VaultOutcome PasswordVault::Unlock(std::u16string_view masterPassword) {
  if (masterPassword.empty() || path_.empty()) return {VaultFailure::WrongPasswordOrDamaged};
  if (!VaultFileExists()) return CreateNew(masterPassword);

  VaultFileContents file;
  VaultKey key{};
  std::string plaintext;
  std::vector<VaultEntry> logins;
  VaultOutcome outcome = OpenFile(masterPassword, file, key, plaintext);
  if (outcome && !ParseLogins(plaintext, logins)) outcome = {VaultFailure::WrongPasswordOrDamaged};
  WipeString(plaintext);
  if (outcome) {
    const bool unsaved = !unsavedFile_.empty();
    WipeBytes(key_);
    WipeBytes(salt_);
    Adopt(key, file.salt, file.iterations, std::move(logins));
    // What was opened is newer than the file: it still has to be written.
    dirty_ = unsaved;
  }
  WipeBytes(key);
  return outcome;
}

VaultOutcome PasswordVault::CreateNew(std::u16string_view password) {
  VaultSalt salt{};
  VaultKey key{};
  if (!RandomBytes(salt) || !DeriveVaultKey(password, salt, newVaultIterations_, key)) {
    WipeBytes(key);
    return {VaultFailure::CryptoFailed};
  }
  WipeVault();
  Adopt(key, salt, newVaultIterations_, {});
  WipeBytes(key);
  // Unlocked even when the first write fails: the login about to be
  // stored must not be lost because the disk is full right now.
  dirty_ = true;
  return WriteVaultFile();
}

VaultOutcome PasswordVault::VerifyMasterPassword(std::u16string_view masterPassword) const {
  if (masterPassword.empty()) return {VaultFailure::WrongPasswordOrDamaged};
  VaultKey key{};
  if (unlocked_) {
    // The vault in memory decides: the file may be damaged or unsaved.
    VaultOutcome outcome{VaultFailure::WrongPasswordOrDamaged};
    if (DeriveVaultKey(masterPassword, salt_, iterations_, key)) {
      std::uint8_t difference = 0;
      for (std::size_t i = 0; i < key.size(); ++i) difference |= key[i] ^ key_[i];
      if (difference == 0) outcome = {};
    }
    WipeBytes(key);
    return outcome;
  }
  if (!VaultFileExists()) return {VaultFailure::Locked};
  VaultFileContents file;
  std::string plaintext;
  const VaultOutcome outcome = OpenFile(masterPassword, file, key, plaintext);
  WipeString(plaintext);
  WipeBytes(key);
  return outcome;
}

void PasswordVault::Adopt(const VaultKey& key, const VaultSalt& salt, std::uint32_t iterations,
                          std::vector<VaultEntry> logins) {
  key_ = key;
  salt_ = salt;
  iterations_ = iterations;
  ReplaceLogins(std::move(logins));
  unlocked_ = true;
}

VaultOutcome PasswordVault::Seal(std::string& fileBytes) const {
  VaultFileContents file;
  // The count the key was derived with: writing any other number would
  // make the file unreadable with the same password.
  file.iterations = iterations_;
  file.salt = salt_;
  std::string plaintext;
  const bool sealed = SerializeLogins(logins_, plaintext) &&
                      EncryptVaultPayload(key_, plaintext, file.payload);
  WipeString(plaintext);
  if (!sealed) return {VaultFailure::CryptoFailed};
  fileBytes = ComposeVaultFile(file);
  return {};
}

VaultOutcome PasswordVault::CheckFileMayBeReplaced() const {
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0) {
    return errno == ENOENT ? VaultOutcome{} : VaultOutcome{VaultFailure::WriteFailed, errno};
  }
  VaultFileContents onDisk;
  const VaultOutcome read = ReadVaultFile(path_, onDisk);
  if (read || read.failure == VaultFailure::WrongPasswordOrDamaged) return {};
  if (IsDamagedFile(read.failure)) return {VaultFailure::FileReplacedByDamaged};
  return {VaultFailure::WriteFailed, read.error};
}

VaultOutcome PasswordVault::WriteVaultFile() {
  std::string fileBytes;
  VaultOutcome outcome;
  if (path_.empty() || (!unlocked_ && unsavedFile_.empty())) return {VaultFailure::Locked};
  if (unlocked_) {
    outcome = Seal(fileBytes);
  } else {
    fileBytes = unsavedFile_;  // sealed when the vault was locked
  }
  if (outcome) outcome = CheckFileMayBeReplaced();
  if (outcome) {
    // The replace writes a new temporary file of its own and removes it
    // when anything fails, so no cut-off copy of the vault stays behind.
    if (const FileResult written = ReplaceFileSafely(path_, fileBytes, 0600, 0700, fs_); !written) {
      outcome = {VaultFailure::WriteFailed, written.error};
    }
  }
  if (outcome) {
    dirty_ = false;
    unsavedFile_.clear();
  } else if (!fileBytes.empty()) {
    unsavedFile_ = std::move(fileBytes);
  }
  return outcome;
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

bool PasswordVault::HoldsLogin(std::u16string_view site, std::u16string_view user,
                               std::u16string_view password) const {
  if (!unlocked_) return false;
  const std::u16string key = NormalizeSite(site);
  return std::any_of(logins_.begin(), logins_.end(), [&](const VaultEntry& e) {
    return e.site == key && e.user == user && e.password == password;
  });
}

bool PasswordVault::StoreLogin(std::u16string_view site, std::u16string_view user,
                               std::u16string_view password) {
  if (!unlocked_) return false;
  const std::u16string key = NormalizeSite(site);
  for (VaultEntry& e : logins_) {
    if (e.site == key && e.user == user) {
      WipeString(e.password);
      e.password.assign(password);
      dirty_ = true;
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
  dirty_ = true;
  return true;
}

VaultOutcome PasswordVault::RemoveLogins(std::u16string_view site, std::u16string_view user) {
  if (!unlocked_) return {VaultFailure::Locked};
  const std::u16string key = NormalizeSite(site);
  std::vector<VaultEntry> kept;
  kept.reserve(logins_.size());
  for (const VaultEntry& e : logins_) {
    if (e.site != key || e.user != user) kept.push_back(e);
  }
  if (kept.size() == logins_.size()) {
    WipeEntries(kept);
    return {};
  }
  ReplaceLogins(std::move(kept));
  dirty_ = true;
  return WriteVaultFile();
}

void PasswordVault::ReplaceLogins(std::vector<VaultEntry> next) {
  WipeEntries(logins_);
  logins_ = std::move(next);
}

void PasswordVault::Lock() {
  std::string unsaved = std::move(unsavedFile_);
  if (unlocked_ && dirty_) {
    std::string fileBytes;
    if (Seal(fileBytes)) unsaved = std::move(fileBytes);
  }
  WipeVault();
  unsavedFile_ = std::move(unsaved);
}

void PasswordVault::WipeVault() {
  WipeBytes(key_);
  WipeBytes(salt_);
  iterations_ = 0;
  WipeEntries(logins_);
  unlocked_ = false;
  dirty_ = false;
  unsavedFile_.clear();
}

}  // namespace zelm
