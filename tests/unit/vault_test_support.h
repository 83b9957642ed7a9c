// Shared by the vault tests: the fixture vault files and their password,
// hex conversion for test vectors, and a folder per test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "session_test_support.h"
#include "vault/login_list.h"
#include "vault/password_vault.h"

namespace zelm::vaulttest {

using sessiontest::ReadText;
using test::TempFolder;
using sessiontest::WriteText;

// Every fixture made by tests/fixtures/vault/make_fixture.py opens with it.
inline constexpr std::u16string_view kFixturePassword = u"correct horse battery staple";

// The lowest count a reader accepts: new vaults in tests use it so that
// each derivation costs milliseconds, not tens of them.
inline constexpr std::uint32_t kFastIterations = kMinVaultIterations;

inline std::string FixturePath(const std::string& name) {
  return std::string(ZELM_FIXTURE_DIR) + "/vault/" + name;
}

inline std::string FixtureBytes(const std::string& name) { return ReadText(FixturePath(name)); }

inline std::string FromHex(std::string_view hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(char(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

inline std::string ToHex(const std::uint8_t* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

inline std::string ToHex(std::string_view bytes) {
  return ToHex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

template <std::size_t N>
std::string ToHex(const std::array<std::uint8_t, N>& bytes) {
  return ToHex(bytes.data(), N);
}

inline VaultFileContents ParsedFile(const std::string& path) {
  VaultFileContents file;
  EXPECT_TRUE(ReadVaultFile(path, file)) << path;
  return file;
}

// A vault file holding exactly these logins, sealed under `password`.
inline void WriteVaultWith(const std::string& path, std::u16string_view password,
                    const std::vector<VaultEntry>& logins) {
  VaultFileContents file;
  file.iterations = kFastIterations;
  file.salt.fill(7);
  VaultKey key{};
  std::string plaintext;
  ASSERT_TRUE(DeriveVaultKey(password, file.salt, file.iterations, key));
  ASSERT_TRUE(SerializeLogins(logins, plaintext));
  ASSERT_TRUE(EncryptVaultPayload(key, plaintext, file.payload));
  WriteText(path, ComposeVaultFile(file));
}

}  // namespace zelm::vaulttest
