#include "base/safe_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/log.h"
#include "base/paths.h"

namespace zelm {

namespace {

constexpr int kTemporaryNameAttempts = 16;
constexpr std::size_t kTemporarySuffixDigits = 12;

// errno of the call that just failed; a fake that forgot to set it still
// yields a reason.
int LastError() { return errno != 0 ? errno : EIO; }

std::string RandomSuffix() {
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    // Uniqueness only needs to hold against this folder's other names;
    // O_EXCL catches the rest and a new name is tried.
    static std::atomic<unsigned> counter = 0;
    const unsigned mixed = static_cast<unsigned>(::getpid()) * 2654435761u + ++counter;
    for (std::size_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(mixed >> (i * 5));
  }
  static const char kHex[] = "0123456789abcdef";
  std::string suffix;
  for (unsigned char b : bytes) {
    suffix += kHex[b >> 4];
    suffix += kHex[b & 15];
  }
  return suffix;
}

// Removes the temporary file of a failed replace without losing the reason.
FileResult Abandon(const std::string& tmp, int error) {
  if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) LogFailure("cannot delete " + tmp, errno);
  errno = error;
  return {error};
}

}  // namespace

std::u16string FileErrorText(int error) {
  switch (error) {
    case 0: return u"sem erro";
    case EROFS: return u"o disco é somente leitura";
    case ENOSPC:
    case EDQUOT: return u"o disco está cheio";
    case EACCES: return u"sem permissão de acesso";
    case EPERM: return u"o arquivo pertence a outro usuário";
    case ELOOP: return u"o caminho é um link simbólico";
    case EINVAL: return u"não é um arquivo comum";
    case EFBIG: return u"o arquivo é grande demais";
    case ENOENT: return u"o arquivo não existe";
    case ENOTDIR: return u"uma pasta do caminho não é uma pasta";
    case EISDIR: return u"é uma pasta";
    default: return u"erro de entrada e saída";
  }
}

void FileSystem::CreateDirectories(const std::string& path, mode_t mode) {
  // mkdir -p; errors are ignored here, the open that follows reports them.
  std::string prefix;
  std::size_t pos = 0;
  while (pos != std::string::npos) {
    pos = path.find('/', pos + 1);
    prefix = path.substr(0, pos);
    if (!prefix.empty()) ::mkdir(prefix.c_str(), mode);
  }
}

int FileSystem::OpenForWrite(const std::string& path, mode_t mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

bool FileSystem::WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool FileSystem::Sync(int fd) { return ::fsync(fd) == 0; }

bool FileSystem::Close(int fd) { return ::close(fd) == 0; }

bool FileSystem::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void FileSystem::SyncDirectory(const std::string& dir) {
  const std::string folder = dir.empty() ? "." : dir;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Without the sync a replace is done but may not survive a power loss;
  // nobody waits for that, so it is only logged.
  if (fd < 0 || ::fsync(fd) != 0) LogFailure("cannot sync the folder " + folder, errno);
  if (fd >= 0) ::close(fd);
}

FileSystem& FileSystem::Real() {
  static FileSystem real;
  return real;
}

std::string ParentFolder(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileResult CheckReplaceable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // Nothing there (or a folder on the way is missing): the create that
    // follows decides.
    return {};
  }
  int error = 0;
  if (S_ISLNK(st.st_mode)) {
    error = ELOOP;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  } else if (st.st_uid != ::geteuid()) {
    error = EPERM;
  }
  errno = error;
  return {error};
}

void RemoveStaleTemporaries(const std::string& path) {
  const std::string folder = ParentFolder(path);
  const std::string stem = path.substr(folder.empty() ? 0 : folder.size() + 1) + ".tmp";
  const int folderFd =
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderFd < 0) return;
  DIR* dir = ::fdopendir(folderFd);
  if (!dir) {
    ::close(folderFd);
    return;
  }
  const auto ours = [&stem](std::string_view name) {
    if (name.substr(0, stem.size()) != stem) return false;
    name.remove_prefix(stem.size());
    if (name.empty()) return true;
    return name.size() == 1 + kTemporarySuffixDigits && name[0] == '-' &&
           name.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
  };
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st {};
    if (!ours(entry->d_name) || ::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && ::unlinkat(folderFd, entry->d_name, 0) != 0) {
      LogFailure("cannot delete the leftover " + JoinPath(folder, entry->d_name), errno);
    }
  }
  ::closedir(dir);  // closes folderFd too
}

void TightenFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 077) != 0 &&
      ::fchmod(fd, st.st_mode & 0700) != 0) {
    LogFailure("cannot make the folder private: " + path, errno);
  }
  ::close(fd);
}

FileResult ReplaceFileSafely(const std::string& path, std::string_view content, mode_t fileMode,
                             mode_t folderMode, FileSystem& fs) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) {
    fs.CreateDirectories(folder, folderMode);
    if ((folderMode & 077) == 0) TightenFolder(folder);
  }
  if (const FileResult target = CheckReplaceable(path); !target) return target;

  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
    tmp = path + ".tmp-" + RandomSuffix();
    errno = 0;
    fd = fs.OpenForWrite(tmp, fileMode);
    if (fd < 0 && errno != EEXIST) return {LastError()};
  }
  if (fd < 0) return {LastError()};
  // The file is ours (O_EXCL), so its mode may be set exactly, past the umask.
  errno = 0;
  if (::fchmod(fd, fileMode) != 0) {
    const int error = LastError();
    static_cast<void>(fs.Close(fd));  // the file goes anyway; the fchmod error is the reason
    return Abandon(tmp, error);
  }
  // The file must be on the disk before the rename makes it the real one,
  // otherwise a crash could leave an empty file under the real name.
  errno = 0;
  const bool written = fs.WriteAll(fd, content) && fs.Sync(fd);
  const int writeError = written ? 0 : LastError();
  errno = 0;
  const bool closed = fs.Close(fd);
  if (!written) return Abandon(tmp, writeError);
  if (!closed) return Abandon(tmp, LastError());
  // rename() replaces atomically and never follows a link at the target;
  // when it fails the old file is still there, which is better than
  // deleting it and risking both.
  errno = 0;
  if (!fs.Rename(tmp, path)) return Abandon(tmp, LastError());
  fs.SyncDirectory(folder);
  return {};
}

FileResult ReadWholeFile(const std::string& path, std::string& out, std::uint64_t maxBytes) {
  // O_NONBLOCK: opening a FIFO planted under the name must not wait for a
  // writer; the type check below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return {LastError()};
  const auto fail = [fd](int error) {
    ::close(fd);
    errno = error;
    return FileResult{error};
  };
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(LastError());
  if (!S_ISREG(st.st_mode)) return fail(EINVAL);
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail(EFBIG);
  std::string data;
  data.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(LastError());
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (data.size() + static_cast<std::size_t>(n) > maxBytes) return fail(EFBIG);
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return {};
}

}  // namespace zelm
