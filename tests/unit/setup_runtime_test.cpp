#include <gtest/gtest.h>

#include <sys/wait.h>

#include "base/spawn_process.h"
#include "setup/spawn_launcher.h"
#include "setup/webengine_runtime.h"
#include "setup_test_support.h"

extern char** environ;

namespace zelm {
namespace {

using namespace setuptest;

TEST(SetupRuntime, CandidatesPutOverridesFirst) {
  const auto plain = WebEngineProcessCandidates({}, "");
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.front(), "/usr/lib/qt6/libexec/QtWebEngineProcess");

  const auto all = WebEngineProcessCandidates({{"QTWEBENGINEPROCESS_PATH", "/opt/qt/helper"}}, "/opt/qt/libexec");
  ASSERT_EQ(all.size(), plain.size() + 2);
  EXPECT_EQ(all[0], "/opt/qt/helper");
  EXPECT_EQ(all[1], "/opt/qt/libexec/QtWebEngineProcess");
  EXPECT_TRUE(std::equal(plain.begin(), plain.end(), all.begin() + 2));
}

TEST(SetupRuntime, OnlyAnExecutableFileCounts) {
  TempHome t;
  const fs::path executable = t.Outside("helper");
  const fs::path plainFile = t.Outside("not-executable");
  WriteFile(executable, "#!/bin/sh\n", fs::perms(0755));
  WriteFile(plainFile, "data", fs::perms(0644));
  const std::string missing = t.Outside("missing").string();
  const std::string folder = t.home.string();  // a folder is "executable" too, but no program

  EXPECT_FALSE(IsWebEngineRuntimePresent({}));
  EXPECT_FALSE(IsWebEngineRuntimePresent({missing, plainFile.string(), folder}));
  EXPECT_TRUE(IsWebEngineRuntimePresent({missing, folder, executable.string()}));
}

TEST(SetupLauncher, StartsTheProgramInItsFolderWithoutAShell) {
  TempHome t;
  // A folder name a shell would split and expand.
  const fs::path folder = t.Outside("my $HOME; touch pwned");
  const fs::path program = folder / "report";
  WriteFile(program, "#!/bin/sh\npwd > out.txt\necho \"$#\" >> out.txt\n", fs::perms(0755));

  const auto pid = SpawnProcess({program.string()}, folder.string(), environ);
  ASSERT_TRUE(pid.has_value());
  int status = 0;
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(folder / "out.txt"), folder.string() + "\n0\n");
  EXPECT_FALSE(fs::exists(t.Outside("pwned")));

  // The launcher does not hand out the child, but it is this process's only
  // one: its end is the event to wait for.
  SpawnLauncher launcher(environ);
  fs::remove(folder / "out.txt");
  ASSERT_TRUE(launcher.Start(program.string(), folder.string()));
  ASSERT_GT(::waitpid(-1, &status, 0), 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile(folder / "out.txt"), folder.string() + "\n0\n");
}

TEST(SetupLauncher, ReportsWhatCouldNotBeStarted) {
  TempHome t;
  WriteFile(t.Outside("not-executable"), "data", fs::perms(0644));
  SpawnLauncher launcher(environ);
  EXPECT_FALSE(launcher.Start(t.Outside("missing").string(), t.home.string()));
  EXPECT_FALSE(launcher.Start(t.Outside("not-executable").string(), t.home.string()));
  EXPECT_FALSE(launcher.Start("/bin/true", t.Outside("no-such-folder").string()));
  EXPECT_FALSE(SpawnProcess({}, t.home.string(), environ).has_value());
}

}  // namespace
}  // namespace zelm
