#include "base/safe_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

using sessiontest::FolderEntries;
using sessiontest::ReadText;
using test::TempFolder;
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
    if (failing_ == Step::Open) return Fail(EACCES), -1;
    openFd = FileSystem::OpenForWrite(path, mode);
    return openFd;
  }
  bool WriteAll(int fd, std::string_view data) override {
    log.push_back("write");
    // A short write: part of the text reaches the file before the error.
    if (failing_ == Step::Write) {
      EXPECT_TRUE(FileSystem::WriteAll(fd, data.substr(0, data.size() / 2)));
      return Fail(ENOSPC);
    }
    return FileSystem::WriteAll(fd, data);
  }
  bool Sync(int fd) override {
    log.push_back("sync");
    return failing_ == Step::Sync ? Fail(EIO) : FileSystem::Sync(fd);
  }
  bool Close(int fd) override {
    log.push_back("close");
    const bool closed = FileSystem::Close(fd);
    closedOpenFd = closedOpenFd || (closed && fd == openFd);
    return failing_ == Step::Close ? Fail(EDQUOT) : closed;
  }
  bool Rename(const std::string& from, const std::string& to) override {
    log.push_back("rename " + Name(from) + " " + Name(to));
    return failing_ == Step::Rename ? Fail(EROFS) : FileSystem::Rename(from, to);
  }
  void SyncDirectory(const std::string& dir) override {
    log.push_back("syncdir " + Name(dir));
    FileSystem::SyncDirectory(dir);
  }

 private:
  static bool Fail(int error) {
    errno = error;
    return false;
  }
  // The temporary name's random part is logged as "*".
  static std::string Name(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto tmp = name.find(".tmp-");
    if (tmp != std::string::npos && name.size() == tmp + 5 + 12) name.replace(tmp + 5, 12, "*");
    return name;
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
            (std::vector<std::string>{"open data.json.tmp-*", "write", "sync", "close",
                                      "rename data.json.tmp-* data.json", "syncdir " + folder}));
  EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"data.json"})
      << "the temporary file is renamed away";
}

TEST(SafeFile, AFailingStepKeepsThePreviousFile) {
  const struct {
    const char* name;
    Step step;
    int error;
  } cases[] = {
      {"open", Step::Open, EACCES},   {"write", Step::Write, ENOSPC},   {"fsync", Step::Sync, EIO},
      {"close", Step::Close, EDQUOT}, {"rename", Step::Rename, EROFS},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    const std::string path = dir.File("data.json");
    WriteText(path, "previous content");
    FaultyFileSystem fs(c.step);
    const FileResult result = ReplaceFileSafely(path, "replacement that must not appear", 0600, 0700, fs);
    // The vault reads errno after a failed replace, so it must still be
    // the failing call's, after the clean-up.
    const int errnoAfter = errno;
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.error, c.error) << c.name;
    EXPECT_EQ(errnoAfter, c.error) << c.name;
    EXPECT_EQ(ReadText(path), "previous content") << c.name;
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"data.json"})
        << c.name << ": a partial temporary file was left";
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

struct Snapshot {
  std::string bytes;
  mode_t mode;
};

Snapshot Take(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {ReadText(path), st.st_mode};
}

// What a hostile user could plant where the program writes: each is
// refused with its reason, and whatever the plant points at is untouched.
TEST(SafeFile, PlantedTargetsAreRefusedAndLeftAlone) {
  TempFolder outside;
  const std::string victim = outside.File("victim");
  WriteText(victim, "someone else's file");
  ::chmod(victim.c_str(), 0640);

  const struct {
    const char* name;
    int error;
    void (*plant)(const std::string& path, const std::string& victim);
  } cases[] = {
      {"symbolic link", ELOOP, [](const std::string& p, const std::string& v) { ::symlink(v.c_str(), p.c_str()); }},
      {"FIFO", EINVAL, [](const std::string& p, const std::string&) { ::mkfifo(p.c_str(), 0600); }},
      {"folder", EINVAL, [](const std::string& p, const std::string&) { ::mkdir(p.c_str(), 0700); }},
      {"hard link to a file of another user", EPERM,
       [](const std::string& p, const std::string& v) {
         ASSERT_EQ(::link(v.c_str(), p.c_str()), 0);
         ASSERT_EQ(::chown(p.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)), 0) << "needs root";
       }},
  };
  for (const auto& c : cases) {
    if (c.error == EPERM && ::geteuid() != 0) continue;  // only root can give a file away
    TempFolder dir;
    const std::string path = dir.File("data.json");
    c.plant(path, victim);
    const Snapshot before = Take(victim);
    const FileResult result = ReplaceFileSafely(path, "attacker-controlled write", 0600, 0700);
    EXPECT_EQ(result.error, c.error) << c.name;
    const Snapshot after = Take(victim);
    EXPECT_EQ(after.bytes, before.bytes) << c.name;
    EXPECT_EQ(after.mode, before.mode) << c.name;
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{"data.json"}) << c.name;
    EXPECT_FALSE(FileErrorText(result.error).empty());
    ::chown(victim.c_str(), ::geteuid(), static_cast<gid_t>(-1));
  }
}

// Older versions used the fixed name "<file>.tmp"; a link planted there
// must not be followed.
TEST(SafeFile, ALinkAtTheOldTemporaryNameIsNeverFollowed) {
  TempFolder outside, dir;
  const std::string victim = outside.File("victim");
  WriteText(victim, "keep me");
  const std::string path = dir.File("session.json");
  ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
  ASSERT_TRUE(ReplaceFileSafely(path, "new", 0600, 0700));
  EXPECT_EQ(ReadText(victim), "keep me");
  EXPECT_EQ(ReadText(path), "new");
}

TEST(SafeFile, ModesAreExactAndAPrivateFolderIsTightened) {
  TempFolder dir;
  const mode_t oldMask = ::umask(077);
  const std::string shared = dir.File("shared");
  ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0755), 0);
  ASSERT_TRUE(ReplaceFileSafely(shared + "/entry.desktop", "x", 0644, 0755));
  const std::string data = dir.File("data");
  ASSERT_EQ(::mkdir(data.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(data.c_str(), 0775), 0);
  ASSERT_TRUE(ReplaceFileSafely(data + "/session.json", "x", 0600, 0700));
  ::umask(oldMask);

  struct stat st {};
  ASSERT_EQ(::stat((shared + "/entry.desktop").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "the umask does not narrow a file the program made";
  ASSERT_EQ(::stat(shared.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u) << "a shared folder keeps its mode";
  ASSERT_EQ(::stat(data.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u) << "a data folder found wider is tightened";

  // A link in the data folder's place is not followed to tighten its target.
  const std::string target = dir.File("target");
  ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
  ASSERT_EQ(::symlink(target.c_str(), dir.File("linked").c_str()), 0);
  TightenFolder(dir.File("linked"));
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(SafeFile, ReadRefusesWhatIsNotARegularFileWithinTheLimit) {
  TempFolder dir;
  WriteText(dir.File("ten"), "0123456789");
  ASSERT_EQ(::symlink(dir.File("ten").c_str(), dir.File("link").c_str()), 0);
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);  // no writer: a blocking open would hang
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
  const struct {
    const char* name;
    std::uint64_t limit;
    int error;
  } cases[] = {
      {"ten", 10, 0}, {"ten", 9, EFBIG}, {"link", kNoSizeLimit, ELOOP}, {"fifo", kNoSizeLimit, EINVAL},
      {"folder", kNoSizeLimit, EINVAL}, {"missing", kNoSizeLimit, ENOENT},
  };
  for (const auto& c : cases) {
    std::string out = "unchanged";
    const FileResult result = ReadWholeFile(dir.File(c.name), out, c.limit);
    EXPECT_EQ(result.error, c.error) << c.name << " limit " << c.limit;
    EXPECT_EQ(out, c.error ? "unchanged" : "0123456789") << c.name;
  }
}

}  // namespace
}  // namespace zelm
