#include "model/safe_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelm {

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
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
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
  const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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

bool ReplaceFileSafely(const std::string& path, std::string_view content, mode_t fileMode,
                       mode_t folderMode, FileSystem& fs) {
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) fs.CreateDirectories(folder, folderMode);

  const std::string tmp = path + ".tmp";
  const int fd = fs.OpenForWrite(tmp, fileMode);
  if (fd < 0) return false;
  // The file must be on the disk before the rename makes it the real one,
  // otherwise a crash could leave an empty file under the real name.
  const bool written = fs.WriteAll(fd, content) && fs.Sync(fd);
  const bool closed = fs.Close(fd);
  if (!written || !closed) return false;
  // rename() replaces atomically; when it fails the old file is still there,
  // which is better than deleting it and risking both.
  if (!fs.Rename(tmp, path)) return false;
  fs.SyncDirectory(folder);
  return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  out = std::move(data);
  return true;
}

}  // namespace zelm
