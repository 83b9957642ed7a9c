#include "setup/setup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/safe_file.h"

namespace zelm {

bool WriteFileInPlace(const std::string& path, std::string_view bytes, mode_t mode) {
  if (bytes.empty()) return false;
  FileSystem& fs = FileSystem::Real();
  const std::string folder = ParentFolder(path);
  if (!folder.empty()) fs.CreateDirectories(folder, 0755);
  const int fd = fs.OpenForWrite(path, mode);
  if (fd < 0) return false;
  const bool written = ::fchmod(fd, mode) == 0 && fs.WriteAll(fd, bytes);
  return fs.Close(fd) && written;
}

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

}  // namespace zelm
