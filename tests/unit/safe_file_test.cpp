#include "model/safe_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

using sessiontest::ReadText;
using sessiontest::TempFolder;
using sessiontest::WriteText;

enum class Step { None, Open, Write, Sync, Close, Rename };

// The real system calls, with one step made to fail and every call logged.
class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(Step failing) : failing_(failing) {}

  std::vector<std::string> log;
  int openFd = -1;
  bool closedOpenFd = false;

  int OpenForWrite(const std::string& path, mode_t mode) override {
    log.push_back("open " + Name(path));
    if (failing_ == Step::Open) return -1;
    openFd = FileSystem::OpenForWrite(path, mode);
    return openFd;
  }
  bool WriteAll(int fd, std::string_view data) override {
    log.push_back("write");
    // A short write: part of the text reaches the file before the error.
    if (failing_ == Step::Write) {
      FileSystem::WriteAll(fd, data.substr(0, data.size() / 2));
      return false;
    }
    return FileSystem::WriteAll(fd, data);
  }
  bool Sync(int fd) override {
    log.push_back("sync");
    return failing_ != Step::Sync && FileSystem::Sync(fd);
  }
  bool Close(int fd) override {
    log.push_back("close");
    const bool closed = FileSystem::Close(fd);
    closedOpenFd = closedOpenFd || (closed && fd == openFd);
    return failing_ != Step::Close && closed;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    log.push_back("rename " + Name(from) + " " + Name(to));
    return failing_ != Step::Rename && FileSystem::Rename(from, to);
  }
  void SyncDirectory(const std::string& dir) override {
    log.push_back("syncdir " + Name(dir));
    FileSystem::SyncDirectory(dir);
  }

 private:
  static std::string Name(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
  }
  Step failing_;
};

TEST(SafeFile, ReplaceSyncsBeforeRenameAndFolderAfter) {
  TempFolder dir;
  const std::string path = dir.File("data.json");
  WriteText(path, "old");
  FaultyFileSystem fs(Step::None);
  ASSERT_TRUE(ReplaceFileSafely(path, "new content", 0600, 0700, fs));
  EXPECT_EQ(ReadText(path), "new content");
  const std::string folder = dir.Path().substr(dir.Path().find_last_of('/') + 1);
  EXPECT_EQ(fs.log,
            (std::vector<std::string>{"open data.json.tmp", "write", "sync", "close",
                                      "rename data.json.tmp data.json", "syncdir " + folder}));
  std::string ignored;
  EXPECT_FALSE(ReadWholeFile(path + ".tmp", ignored)) << "the temporary file is renamed away";
}

TEST(SafeFile, AFailingStepKeepsThePreviousFile) {
  const struct {
    const char* name;
    Step step;
  } cases[] = {
      {"open", Step::Open},   {"write", Step::Write},   {"fsync", Step::Sync},
      {"close", Step::Close}, {"rename", Step::Rename},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string path = dir.File("data.json");
    WriteText(path, "previous content");
    FaultyFileSystem fs(c.step);
    EXPECT_FALSE(ReplaceFileSafely(path, "replacement that must not appear", 0600, 0700, fs))
        << c.name;
    EXPECT_EQ(ReadText(path), "previous content") << c.name;
    if (c.step != Step::Open) {
      EXPECT_TRUE(fs.closedOpenFd) << c.name << ": descriptor leaked";
    }
    int renames = 0;
    for (const std::string& entry : fs.log) renames += entry.rfind("rename", 0) == 0;
    // Only a fully synced file may be renamed, and a failed rename is not
    // retried after deleting the old file.
    EXPECT_EQ(renames, c.step == Step::Rename ? 1 : 0) << c.name;
  }
}

TEST(SafeFile, SessionWriterGoesThroughTheSafeReplace) {
  TempFolder dir;
  const std::string path = dir.File("session.json");
  WriteText(path, "previous session");
  BrowserState m;
  m.AddSpace(u"S");
  FaultyFileSystem failing(Step::Rename);
  EXPECT_FALSE(WriteSessionFile(path, m, AppSettings{}, failing));
  EXPECT_EQ(ReadText(path), "previous session");

  FaultyFileSystem working(Step::None);
  EXPECT_TRUE(WriteSessionFile(path, m, AppSettings{}, working));
  EXPECT_EQ(ReadText(path), FormatSessionText(m, AppSettings{}));
  EXPECT_EQ(working.log.size(), 6u);
}

}  // namespace
}  // namespace zelm
