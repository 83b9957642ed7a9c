/*
 * Loads a filter list into a string, checking it in stages: open, examine the descriptor, read,
 * then count lines. Both public overloads go through one template, so ordinary strings and
 * large-array strings meet the same rules. A failure travels as a ListFileResult, which tests true
 * only on success and can be put into words for logs and status.
 */
#include "web/filter_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/log.h"

namespace zelm {

std::string ListFailureText(const ListFileResult& result) {
  switch (result.failure) {
    case ListFailure::None: return "no error";
    case ListFailure::Missing: return "missing";
    case ListFailure::SymbolicLink: return "a symbolic link";
    case ListFailure::NotRegularFile: return "not a regular file";
    case ListFailure::TooLarge: return "larger than 64 MB";
    case ListFailure::TooManyLines: return "more than 2000000 lines";
    case ListFailure::Unreadable: return SystemErrorText(result.error);
  }
  return "unknown error";
}

ListFileResult FilterListWithinLimits(std::string_view text) {
  // The size test comes first, so that oversized text is turned away without being scanned for
  // newlines. Empty text has 0 lines; "a\nb" and "a\nb\n" both have 2.
  if (text.size() > kMaxFilterListBytes) return {ListFailure::TooLarge};
  // A last line without a newline still counts.
  const std::size_t lines =
      static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (!text.empty() && text.back() != '\n');
  if (lines > kMaxFilterListLines) return {ListFailure::TooManyLines};
  return {};
}

namespace {

ListFileResult SystemFailure(int error) {
  if (error == ENOENT) return {ListFailure::Missing, error};
  // With O_NOFOLLOW, open fails with ELOOP when the last component of the path is a link.
  if (error == ELOOP) return {ListFailure::SymbolicLink, error};
  return {ListFailure::Unreadable, error};
}

template <typename Text>
ListFileResult ReadListInto(const std::string& path, FollowLinks follow, Text& text) {
  text.clear();
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (follow == FollowLinks::No ? O_NOFOLLOW : 0);
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) return SystemFailure(errno);
  struct stat info {};
  ListFileResult result;
  // The open descriptor is examined rather than the path, so the file checked is the one read even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    result = SystemFailure(errno);
  } else if (!S_ISREG(info.st_mode)) {
    result = {ListFailure::NotRegularFile};
  } else if (static_cast<unsigned long long>(info.st_size) > kMaxFilterListBytes) {
    result = {ListFailure::TooLarge};
  }
  if (result) {
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    // A file that grows while it is read is cut at the size it had; one
    // that shrinks ends early.
    while (done < text.size()) {
      const ssize_t n = ::read(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      // Zero is the end of the file and keeps what was read; a negative count is an error, after
      // which the partial text is cleared below.
      if (n <= 0) {
        if (n < 0) result = SystemFailure(errno);
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    text.resize(done);
  }
  ::close(fd);
  if (result) result = FilterListWithinLimits(text);
  if (!result) text.clear();
  return result;
}

}  // namespace

ListFileResult ReadFilterListFile(const std::string& path, FollowLinks follow, std::string& text) {
  return ReadListInto(path, follow, text);
}

ListFileResult ReadFilterListFile(const std::string& path, FollowLinks follow, LargeText& text) {
  return ReadListInto(path, follow, text);
}

}  // namespace zelm
