#include "vault/vault_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/little_endian.h"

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

// Reads an open regular file of `size` bytes; a file that grew since its
// size was checked is read no further than that size.
VaultOutcome ReadOpenFile(int fd, std::int64_t size, std::string& bytes) {
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return {VaultFailure::Unreadable, errno};
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  bytes.resize(done);
  return {};
}

}  // namespace

VaultOutcome ParseVaultFile(std::string_view bytes, VaultFileContents& out) {
  if (bytes.size() < kVaultHeaderSize || bytes.substr(0, kVaultMagic.size()) != kVaultMagic) {
    return {VaultFailure::NotAVault};
  }
  if (ReadU32Le(bytes, kVersionOffset) != kVaultFormatVersion) return {VaultFailure::UnsupportedVersion};
  const std::uint32_t iterations = ReadU32Le(bytes, kIterationsOffset);
  if (iterations < kMinVaultIterations || iterations > kMaxVaultIterations) {
    return {VaultFailure::IterationsOutOfRange};
  }
  out.iterations = iterations;
  CopyField(bytes, kSaltOffset, out.salt);
  CopyField(bytes, kNonceOffset, out.payload.nonce);
  CopyField(bytes, kTagOffset, out.payload.tag);
  out.payload.ciphertext.assign(bytes.substr(kVaultHeaderSize));
  return {};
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

VaultOutcome ReadVaultFile(const std::string& path, VaultFileContents& out) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a
  // writer that never comes, before any window is up.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return {errno == ELOOP ? VaultFailure::NotRegularFile : VaultFailure::Unreadable, errno};
  }
  struct stat st {};
  VaultOutcome outcome;
  std::string bytes;
  if (::fstat(fd, &st) != 0) {
    outcome = {VaultFailure::Unreadable, errno};
  } else if (!S_ISREG(st.st_mode)) {
    outcome = {VaultFailure::NotRegularFile};
  } else if (st.st_size > kMaxVaultFileBytes) {
    outcome = {VaultFailure::TooLarge};
  } else {
    outcome = ReadOpenFile(fd, st.st_size, bytes);
  }
  ::close(fd);
  return outcome ? ParseVaultFile(bytes, out) : outcome;
}

}  // namespace zelm
