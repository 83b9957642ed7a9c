// Files that must never be lost (the session, the vault) are replaced
// atomically: the new content goes to "<path>.tmp", is flushed to the disk,
// and is renamed over the old file; the folder is synced afterwards so the
// rename itself survives a power loss. A failure at any step leaves the
// previous file exactly as it was.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace zelm {

// The system calls the replace uses, behind an interface so tests can make
// any one of them fail.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual void CreateDirectories(const std::string& path, mode_t mode);
  virtual int OpenForWrite(const std::string& path, mode_t mode);  // -1 on failure
  virtual bool WriteAll(int fd, std::string_view data);
  virtual bool Sync(int fd);
  virtual bool Close(int fd);
  virtual bool Rename(const std::string& from, const std::string& to);
  virtual void SyncDirectory(const std::string& dir);

  static FileSystem& Real();
};

// Folders created on the way get `folderMode`; the file gets `fileMode`.
bool ReplaceFileSafely(const std::string& path, std::string_view content, mode_t fileMode = 0644,
                       mode_t folderMode = 0755, FileSystem& fs = FileSystem::Real());

// Reads a whole regular file. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);

// The folder part of a path ("" when there is none).
std::string ParentFolder(const std::string& path);

}  // namespace zelm
