// The vault file reader on arbitrary bytes, without key derivation: the
// header checks and split, then decryption under one fixed key (the key
// of the 10000-iteration fixtures, so those seeds reach the login list).
// Each input is also sealed as a plaintext under that key and read back
// through the whole reader, so mutated login lists get past the tag.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vault/login_list.h"
#include "vault/vault_file.h"

namespace {

// PBKDF2-HMAC-SHA256 of "correct horse battery staple" with the fixtures'
// salt and 10000 iterations.
constexpr zelm::VaultKey kKey = {0xdf, 0xc3, 0xbb, 0xda, 0xb7, 0xa0, 0xe3, 0xcc, 0x7e, 0x3d, 0x90,
                                 0xbb, 0xe1, 0x38, 0xbd, 0xb7, 0x81, 0x75, 0xe6, 0x03, 0xdf, 0x55,
                                 0xcd, 0x11, 0x2c, 0x4b, 0x08, 0x26, 0x0b, 0x07, 0xed, 0x27};

// Decrypts and parses what the header split off; the plaintext when the
// tag verified.
bool Open(std::string_view bytes, std::string& plaintext, std::vector<zelm::VaultEntry>& logins,
          bool& parsed) {
  zelm::VaultFileContents file;
  if (!zelm::ParseVaultFile(bytes, file)) return false;
  // Whatever the header accepted must be laid out again byte for byte.
  if (zelm::ComposeVaultFile(file) != bytes) __builtin_trap();
  if (!zelm::DecryptVaultPayload(kKey, file.payload.nonce, file.payload.tag,
                                 file.payload.ciphertext, plaintext)) {
    return false;
  }
  parsed = zelm::ParseLogins(plaintext, logins);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string plaintext;
  std::vector<zelm::VaultEntry> logins;
  bool parsed = false;
  Open(input, plaintext, logins, parsed);

  zelm::VaultFileContents sealed;
  sealed.iterations = zelm::kMinVaultIterations;
  if (!zelm::EncryptVaultPayload(kKey, input, sealed.payload)) __builtin_trap();
  std::string opened;
  if (!Open(zelm::ComposeVaultFile(sealed), opened, logins, parsed) || opened != input) {
    __builtin_trap();
  }
  return 0;
}
