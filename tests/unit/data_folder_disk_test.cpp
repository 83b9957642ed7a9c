// The data folder on a real small disk: a tmpfs mounted in mounts of a
// child process's own, filled up or made read-only under a running browser
// core. The vault and the session say why they could not write, keep their
// files byte for byte, leave no temporary file behind, and write what only
// memory held once the disk takes it again.
//
// The child runs the assertions; its failures are printed as they happen
// and make its exit status non-zero, which the test checks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/browser_app.h"
#include "app_test_support.h"
#include "fake_web_engine.h"
#include "model/session_file.h"
#include "session_test_support.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using sessiontest::FolderEntries;
using sessiontest::ReadText;
using sessiontest::TempFolder;

// How the child gets mounts of its own.
enum class Isolation {
  MountNamespace,  // root: a mount namespace alone
  UserNamespace,   // anyone, where the system allows it: root of a user namespace of one's own
};

const char* IsolationName(Isolation isolation) {
  return isolation == Isolation::MountNamespace ? "mount namespace" : "user and mount namespace";
}

// The child's exit status when it could not have its disk.
constexpr int kDiskUnavailable = 77;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteProcFile(const char* path, const std::string& text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return written;
}

// "" once the process has mounts that no other process sees, else why not.
std::string EnterOwnMounts(Isolation isolation) {
  if (isolation == Isolation::MountNamespace) {
    if (::geteuid() != 0) return "needs root";
    if (::unshare(CLONE_NEWNS) != 0) return SystemError("unshare(CLONE_NEWNS)");
  } else {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // Needs a process of one thread, which a child just forked is.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return SystemError("unshare(CLONE_NEWUSER | CLONE_NEWNS)");
    // Older kernels have no setgroups file and need none.
    WriteProcFile("/proc/self/setgroups", "deny");
    if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return SystemError("writing the user namespace's id maps");
    }
  }
  // Shared propagation would carry the mount below into everyone's view.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return SystemError("making the mounts private");
  return {};
}

int FailedParts() {
  const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failed = 0;
  for (int i = 0; i < result.total_part_count(); ++i) failed += result.GetTestPartResult(i).failed() ? 1 : 0;
  return failed;
}

// Runs `body` in a child process that has mounted a fresh 512 KiB tmpfs at
// `folder` in mounts of its own; the mount ends with the child. "" when the
// body ran (its failures are the test's), else why the disk could not be
// had.
std::string RunOnSmallDisk(Isolation isolation, const std::string& folder, const std::function<void()>& body) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return SystemError("pipe2");
  std::fflush(nullptr);  // or the child would print the parent's buffered output again
  const pid_t pid = ::fork();
  if (pid < 0) return SystemError("fork");
  if (pid == 0) {
    ::close(channel[0]);
    ::alarm(300);  // a child stuck somewhere ends, and the test with it
    std::string why = EnterOwnMounts(isolation);
    if (why.empty() && ::mount("zelm-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=512k,mode=0700") != 0) {
      why = SystemError("mounting a tmpfs");
    }
    if (!why.empty()) {
      [[maybe_unused]] const ssize_t sent = ::write(channel[1], why.data(), why.size());
      ::_exit(kDiskUnavailable);
    }
    const int failedBefore = FailedParts();
    body();
    std::fflush(nullptr);
    ::_exit(FailedParts() > failedBefore ? 1 : 0);
  }
  ::close(channel[1]);
  std::string why;
  char buffer[256];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (n > 0) why.append(buffer, static_cast<std::size_t>(n));
    if (n < 0 && errno != EINTR) break;
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == kDiskUnavailable) return why;
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << "the child ended by signal " << WTERMSIG(status);
  } else {
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
  }
  return {};
}

// Fills the disk with one file until a write fails for want of space.
void FillDisk(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  const std::string block(4096, 'f');
  int error = 0;
  for (std::size_t written = 0; written < (64u << 20);) {  // far beyond the disk
    const ssize_t n = ::write(fd, block.data(), block.size());
    if (n < 0) {
      error = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  ASSERT_EQ(error, ENOSPC) << std::strerror(error);
}

void Remount(const std::string& folder, bool readOnly) {
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
  ASSERT_EQ(::mount(nullptr, folder.c_str(), nullptr, flags, nullptr), 0) << std::strerror(errno);
}

// What an interrupted or failed replace could leave behind.
std::vector<std::string> TemporaryFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const std::string& name : FolderEntries(folder)) {
    if (name.find(".tmp") != std::string::npos) found.push_back(name);
  }
  return found;
}

struct DiskProblem {
  const char* name;
  std::function<void(const std::string& folder)> begin, end;
  std::u16string vaultCause, sessionCause;
};

// A whole browser core on the data folder, with one page open.
struct Browser {
  explicit Browser(const std::string& base)
      : paths(DeriveDataPaths(base)),
        app(ParseLaunchOptions("", base), paths,
            {engine, window, nullptr, [] { return SteadyNanos{1}; }, [] { return MemoryStats{}; }, dialogs,
             commandBar, settingsView}) {
    app.Start();
    app.Host().adBlocker.WaitForLists();  // its writes are done before the disk changes
    app.OpenCommandBar(true);
    app.GetCommandBar().OnEnter(u"https://example.com/");
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingControllers() > 0) engine.CompleteController();
  }

  // A tick of the save timer, waiting for the write it started.
  void SaveTick() {
    app.OnSaveTimer();
    app.WaitForSessionWrites();
  }

  DataPaths paths;
  fake::FakeEngine engine;
  apptest::FakeShellWindow window;
  apptest::FakeDialogs dialogs;
  apptest::FakeCommandBarView commandBar;
  apptest::FakeSettingsPopupView settingsView;
  BrowserApp app;
};

// "site user password" per login, readable in a failure.
std::vector<std::string> LoginLines(const std::vector<VaultEntry>& logins) {
  std::vector<std::string> lines;
  for (const VaultEntry& login : logins) {
    lines.push_back(Utf16ToUtf8(login.site) + " " + Utf16ToUtf8(login.user) + " " + Utf16ToUtf8(login.password));
  }
  return lines;
}

bool HasTabTitled(const BrowserState& state, std::u16string_view title) {
  for (const Space& space : state.spaces) {
    for (const Tab& tab : space.tabs) {
      if (tab.title == title) return true;
    }
  }
  return false;
}

// The user's vault and session on the disk, the problem, a login saved and
// a page retitled, the disk healed, then both written.
void LoseNothingOn(const DiskProblem& problem, const std::string& base) {
  const DataPaths paths = DeriveDataPaths(base);
  vaulttest::WriteVaultWith(paths.vaultPath, u"master", {{u"https://a.example", u"ana", u"1"}});
  BrowserState earlier;
  earlier.AddTab(earlier.AddSpace(u"Trabalho"), u"Antes", u"https://before.example/", false);
  ASSERT_TRUE(WriteSessionFile(paths.sessionPath, earlier, AppSettings{}));

  Browser b(base);
  ASSERT_FALSE(b.engine.views.empty());
  b.engine.views[0]->FireTitleChanged(u"Primeiro");
  b.SaveTick();  // while the disk is well
  const std::string vaultBefore = ReadText(paths.vaultPath);
  const std::string sessionBefore = ReadText(paths.sessionPath);
  ASSERT_NE(sessionBefore.find("\"Primeiro\""), std::string::npos);

  problem.begin(paths.userDataFolder);
  if (::testing::Test::HasFatalFailure()) return;

  // "Sim" on the save bar of a new login, the locked vault opened with its password.
  VaultFlows& flows = b.app.Flows();
  const TabId tab = *b.app.Model().ActiveSpace()->activeTabId;
  b.dialogs.passwords = {u"master"};
  flows.OfferToSave(tab, u"https://b.example", u"bia", u"2");
  ASSERT_TRUE(flows.SaveQuestionOpen());
  flows.AnswerSave(true);
  EXPECT_TRUE(b.app.Vault().unlocked());
  EXPECT_EQ(b.dialogs.messages,
            std::vector<std::u16string>{u"Não foi possível salvar o cofre: " + problem.vaultCause +
                                        u" O login continua guardado na memória e será gravado na próxima vez que "
                                        u"o cofre for salvo."});
  EXPECT_EQ(ReadText(paths.vaultPath), vaultBefore);

  // A page changes its title; the save tick fails and says so once, the
  // next tick tries again.
  b.engine.views[0]->FireTitleChanged(u"Depois");
  b.SaveTick();
  b.app.GetShell().State().statusText.clear();
  b.SaveTick();
  EXPECT_EQ(b.app.GetShell().State().statusText,
            u"Não foi possível salvar a sessão: " + problem.sessionCause +
                u". As alterações continuam abertas e serão salvas na próxima vez.");
  EXPECT_EQ(ReadText(paths.sessionPath), sessionBefore);
  EXPECT_EQ(TemporaryFiles(paths.userDataFolder), std::vector<std::string>{});

  problem.end(paths.userDataFolder);
  if (::testing::Test::HasFatalFailure()) return;

  // The page submits the same login again: no question, it is written.
  b.dialogs.messages.clear();
  flows.OfferToSave(tab, u"https://b.example", u"bia", u"2");
  EXPECT_FALSE(flows.SaveQuestionOpen());
  EXPECT_EQ(b.dialogs.messages, std::vector<std::u16string>{});
  PasswordVault reopened(paths.vaultPath);
  ASSERT_TRUE(reopened.Unlock(u"master"));
  EXPECT_EQ(LoginLines(reopened.SnapshotLogins()),
            (std::vector<std::string>{"https://a.example ana 1", "https://b.example bia 2"}));

  // The next tick writes the session, with no further change.
  b.SaveTick();
  BrowserState loaded;
  AppSettings settings;
  ASSERT_TRUE(LoadSession(paths.sessionPath, loaded, settings, 0));
  EXPECT_TRUE(HasTabTitled(loaded, u"Depois"));
  EXPECT_TRUE(HasTabTitled(loaded, u"Antes"));
  EXPECT_EQ(TemporaryFiles(paths.userDataFolder), std::vector<std::string>{});
  b.app.Shutdown();
}

TEST(DataFolderOnASmallDisk, AFullOrReadOnlyDiskKeepsEveryFileAndLosesNoLoginOrTab) {
  const DiskProblem problems[] = {
      {"full disk", [](const std::string& folder) { FillDisk(folder + "/filler"); },
       [](const std::string& folder) { ASSERT_EQ(::unlink((folder + "/filler").c_str()), 0); },
       u"o disco está cheio.", u"o disco está cheio"},
      {"read-only disk", [](const std::string& folder) { Remount(folder, true); },
       [](const std::string& folder) { Remount(folder, false); },
       u"o disco ou a pasta de dados é somente leitura.", u"o disco é somente leitura"},
  };
  std::vector<std::string> unavailable;
  int ran = 0;
  for (const Isolation isolation : {Isolation::MountNamespace, Isolation::UserNamespace}) {
    for (const DiskProblem& problem : problems) {
      SCOPED_TRACE(std::string(IsolationName(isolation)) + ", " + problem.name);
      TempFolder base;
      const std::string folder = DeriveDataPaths(base.Path()).userDataFolder;
      ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
      const std::string why = RunOnSmallDisk(isolation, folder, [&] { LoseNothingOn(problem, base.Path()); });
      if (!why.empty()) {
        unavailable.push_back(std::string(IsolationName(isolation)) + ": " + why);
        break;
      }
      ++ran;
    }
  }
  std::string reasons;
  for (const std::string& reason : unavailable) reasons += (reasons.empty() ? "" : "; ") + reason;
  if (ran == 0) GTEST_SKIP() << "no small disk could be mounted (" << reasons << ")";
  if (!reasons.empty()) std::printf("[   NOTE   ] not run with a %s\n", reasons.c_str());
}

}  // namespace
}  // namespace zelm
