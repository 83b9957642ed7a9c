#include "vault/vault_file.h"

#include <algorithm>

#include "model/safe_file.h"
#include "vault/little_endian.h"

namespace zelm {
namespace {

constexpr std::size_t kVersionOffset = 8;
constexpr std::size_t kIterationsOffset = 12;
constexpr std::size_t kSaltOffset = 16;
constexpr std::size_t kNonceOffset = kSaltOffset + kVaultSaltSize;
constexpr std::size_t kTagOffset = kNonceOffset + kVaultNonceSize;
static_assert(kTagOffset + kVaultTagSize == kVaultHeaderSize);

template <std::size_t N>
void CopyField(std::string_view bytes, std::size_t at, std::array<std::uint8_t, N>& field) {
  std::copy_n(bytes.begin() + at, N, field.begin());
}

template <std::size_t N>
void AppendField(const std::array<std::uint8_t, N>& field, std::string& out) {
  out.append(reinterpret_cast<const char*>(field.data()), N);
}

}  // namespace

bool ParseVaultFile(std::string_view bytes, VaultFileContents& out) {
  if (bytes.size() < kVaultHeaderSize || bytes.substr(0, kVaultMagic.size()) != kVaultMagic ||
      ReadU32Le(bytes, kVersionOffset) != kVaultFormatVersion) {
    return false;
  }
  const std::uint32_t iterations = ReadU32Le(bytes, kIterationsOffset);
  if (iterations < kMinVaultIterations || iterations > kMaxVaultIterations) return false;
  out.iterations = iterations;
  CopyField(bytes, kSaltOffset, out.salt);
  CopyField(bytes, kNonceOffset, out.payload.nonce);
  CopyField(bytes, kTagOffset, out.payload.tag);
  out.payload.ciphertext.assign(bytes.substr(kVaultHeaderSize));
  return true;
}

std::string ComposeVaultFile(const VaultFileContents& contents) {
  std::string out;
  out.reserve(kVaultHeaderSize + contents.payload.ciphertext.size());
  out.append(kVaultMagic);
  AppendU32Le(kVaultFormatVersion, out);
  AppendU32Le(contents.iterations, out);
  AppendField(contents.salt, out);
  AppendField(contents.payload.nonce, out);
  AppendField(contents.payload.tag, out);
  out.append(contents.payload.ciphertext);
  return out;
}

bool ReadVaultFile(const std::string& path, VaultFileContents& out) {
  std::string bytes;
  return ReadWholeFile(path, bytes) && ParseVaultFile(bytes, out);
}

}  // namespace zelm
