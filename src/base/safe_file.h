// Files are opened the way the program means them, whatever was planted in
// their place. A write never goes through an existing name: the new content
// goes to a temporary file created fresh (O_CREAT|O_EXCL|O_NOFOLLOW, a
// random name) beside the target, is flushed to the disk and renamed over
// it; the folder is synced afterwards so the rename itself survives a power
// loss. A target that exists but is not a regular file of this user is
// refused, and a failure at any step leaves the previous file exactly as it
// was, with no temporary file left behind.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zelm {

// The outcome of a file operation: 0 for success, else the errno-style
// reason. The program's own refusals use ELOOP (a symbolic link), EINVAL
// (not a regular file), EPERM (owned by someone else) and EFBIG (over the
// size limit). A result that is dropped loses the reason a write or a read
// failed, so the compiler insists that every caller looks at it.
struct [[nodiscard]] FileResult {
  int error = 0;
  explicit operator bool() const { return error == 0; }
};

// The reason in the user's language, e.g. "o disco está cheio".
std::u16string FileErrorText(int error);

// The system calls the replace uses, behind an interface so tests can make
// any one of them fail. Each failing call leaves errno set.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual void CreateDirectories(const std::string& path, mode_t mode);
  // Creates `path` new for writing (never opens an existing file or a
  // link); -1 on failure.
  virtual int OpenForWrite(const std::string& path, mode_t mode);
  [[nodiscard]] virtual bool WriteAll(int fd, std::string_view data);
  [[nodiscard]] virtual bool Sync(int fd);
  [[nodiscard]] virtual bool Close(int fd);
  [[nodiscard]] virtual bool Rename(const std::string& from, const std::string& to);
  virtual void SyncDirectory(const std::string& dir);

  static FileSystem& Real();
};

// Folders created on the way get `folderMode`; the file gets `fileMode`.
// When `folderMode` is private (no group or other bits), the file's folder
// is tightened to it when found wider. On failure errno holds the error of
// the call that failed.
[[nodiscard]] FileResult ReplaceFileSafely(const std::string& path, std::string_view content,
                                           mode_t fileMode = 0644, mode_t folderMode = 0755,
                                           FileSystem& fs = FileSystem::Real());

// Whether `path` may be replaced: success when nothing is there or it is a
// regular file owned by this user.
FileResult CheckReplaceable(const std::string& path);

inline constexpr std::uint64_t kNoSizeLimit = std::numeric_limits<std::uint64_t>::max();

// Reads a whole regular file of at most `maxBytes`. A link, a FIFO or a
// device is refused without blocking; `out` changes only on success.
[[nodiscard]] FileResult ReadWholeFile(const std::string& path, std::string& out,
                                       std::uint64_t maxBytes = kNoSizeLimit);

// Deletes what an interrupted replace of `path` left behind: "<name>.tmp-"
// with twelve hex digits, and the "<name>.tmp" of older versions. Only
// regular files of this user go, found and removed through the folder
// opened without following a link. Call it only while nothing writes `path`.
void RemoveStaleTemporaries(const std::string& path);

// Makes a folder of this user private (0700) when its mode is wider. A
// link, or a folder of someone else, is left alone.
void TightenFolder(const std::string& path);

// The folder part of a path ("" when there is none).
std::string ParentFolder(const std::string& path);

}  // namespace zelm
