#include "setup/setup_files.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "setup/setup_texts.h"

namespace zelm {

namespace {

// Closes a descriptor when the scope ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

FileResult ReadDescriptor(int fd, std::uint64_t maxBytes, std::string& out) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {errno};
    }
    if (n == 0) return {};
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) return {EFBIG};
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

RemovalResult Kept(int error) { return {Removal::Kept, FileErrorText(error)}; }

}  // namespace

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool IsRunningProgram(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    ::close(fd);
    return false;
  }
  return errno == ETXTBSY;
}

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

RemovalResult RemoveRecognisedFile(const std::string& path, const ContentCheck& recognised,
                                   std::uint64_t maxBytes) {
  const std::string folderPath = ParentFolder(path);
  const std::string name = path.substr(path.find_last_of('/') + 1);
  const Descriptor folder(
      ::open(folderPath.empty() ? "." : folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) {
    if (errno == ENOENT) return {};
    // A link in the folder's place gives ENOTDIR (or ELOOP): say "link".
    struct stat st {};
    const bool link = ::lstat(folderPath.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    return Kept(link ? ELOOP : errno);
  }
  struct stat st {};
  if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? RemovalResult{} : Kept(errno);
  }
  if (S_ISLNK(st.st_mode)) return Kept(ELOOP);
  if (!S_ISREG(st.st_mode)) return Kept(EINVAL);
  if (st.st_uid != ::geteuid()) return Kept(EPERM);
  const Descriptor file(::openat(folder.get(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (file.get() < 0) return Kept(errno);
  struct stat opened {};
  if (::fstat(file.get(), &opened) != 0 || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev) {
    return Kept(EINVAL);  // replaced between the look and the open
  }
  std::string content;
  if (const FileResult read = ReadDescriptor(file.get(), maxBytes, content); !read) return Kept(read.error);
  if (!recognised(content)) return {Removal::Kept, std::u16string(texts::kNotInstalledContent)};
  if (::unlinkat(folder.get(), name.c_str(), 0) != 0) return Kept(errno);
  return {Removal::Removed, {}};
}

}  // namespace zelm
