#include "web/filter_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zelm {

bool FilterListWithinLimits(std::string_view text, std::string& error) {
  if (text.size() > kMaxFilterListBytes) {
    error = "larger than 64 MB";
    return false;
  }
  // A last line without a newline still counts.
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (!text.empty() && text.back() != '\n');
  if (lines > kMaxFilterListLines) {
    error = "more than 2000000 lines";
    return false;
  }
  return true;
}

namespace {

template <typename Text>
bool ReadListInto(const std::string& path, FollowLinks follow, Text& text, std::string& error) {
  text.clear();
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow == FollowLinks::No ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    error = errno == ENOENT ? "missing" : errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0;
  if (!ok) {
    error = std::strerror(errno);
  } else if (!S_ISREG(info.st_mode)) {
    error = "not a regular file";
    ok = false;
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxFilterListBytes) {
    error = "larger than 64 MB";
    ok = false;
  }
  if (ok) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // A file that grows while it is read is cut at the size it had; one
    // that shrinks ends early.
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n < 0) {
          error = std::strerror(errno);
          ok = false;
        }
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    text.resize(done);
  }
  ::close(fd);
  if (ok) ok = FilterListWithinLimits(text, error);
  if (!ok) text.clear();
  return ok;
}

}  // namespace

bool ReadFilterListFile(const std::string& path, FollowLinks follow, std::string& text, std::string& error) {
  return ReadListInto(path, follow, text, error);
}

bool ReadFilterListFile(const std::string& path, FollowLinks follow, LargeText& text, std::string& error) {
  return ReadListInto(path, follow, text, error);
}

}  // namespace zelm
