// Unlocking a vault against the bare key derivation it cannot avoid: the
// file read, the decryption and the parsing of the login list should add
// next to nothing to PBKDF2-HMAC-SHA256 with 100000 iterations.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "vault/password_vault.h"

namespace {

constexpr std::u16string_view kPassword = u"correct horse battery staple";
constexpr int kLogins = 50;

// A vault with the program's iteration count and some logins, created once.
class VaultOnDisk {
 public:
  VaultOnDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelm-bench-XXXXXX").string();
    folder_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    path_ = folder_ + "/vault.bin";
    zelm::PasswordVault vault(path_);
    // A vault that could not be made shows as a failed unlock in BM_Unlock.
    bool made = static_cast<bool>(vault.Unlock(kPassword));
    for (int i = 0; i < kLogins; ++i) {
      made = made && vault.StoreLogin(u"https://site" + std::u16string(1, char16_t(u'a' + i % 26)) + u".example",
                                      u"user" + std::u16string(1, char16_t(u'0' + i % 10)), u"a fairly long password");
    }
    made = made && vault.WriteVaultFile();
    zelm::VaultFileContents file;
    if (made && zelm::ReadVaultFile(path_, file)) salt_ = file.salt;
  }
  ~VaultOnDisk() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  const std::string& path() const { return path_; }
  const zelm::VaultSalt& salt() const { return salt_; }

 private:
  std::string folder_;
  std::string path_;
  zelm::VaultSalt salt_{};
};

VaultOnDisk& Vault() {
  static VaultOnDisk vault;
  return vault;
}

void BM_Unlock(benchmark::State& state) {
  for (auto _ : state) {
    zelm::PasswordVault vault(Vault().path());
    if (!vault.Unlock(kPassword) || vault.SnapshotLogins().size() != std::size_t(kLogins)) {
      state.SkipWithError("unlock failed");
      break;
    }
  }
}

void BM_RawPbkdf2(benchmark::State& state) {
  const std::string password = "correct horse battery staple";
  const zelm::VaultSalt salt = Vault().salt();
  unsigned char key[32];
  for (auto _ : state) {
    PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()),
                      int(zelm::kNewVaultIterations), EVP_sha256(), int(sizeof key), key);
    benchmark::DoNotOptimize(key);
  }
}

BENCHMARK(BM_Unlock)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(15);
BENCHMARK(BM_RawPbkdf2)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(15);

}  // namespace

BENCHMARK_MAIN();
