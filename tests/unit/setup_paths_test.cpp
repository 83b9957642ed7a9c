#include <gtest/gtest.h>

#include "setup/setup_environment.h"
#include "setup/setup_paths.h"
#include "setup_test_support.h"

namespace zelm {
namespace {

using setuptest::TempHome;
using setuptest::WriteFile;

struct DataHomeCase {
  const char* name;
  Environment environment;
  const char* installFolder;  // nullptr: no installation possible
};

TEST(SetupPaths, InstallFolderFollowsXdgDataHome) {
  const DataHomeCase cases[] = {
      {"home only", {{"HOME", "/home/ana"}}, "/home/ana/.local/share/ZelmBrowser"},
      {"home with trailing slash", {{"HOME", "/home/ana/"}}, "/home/ana/.local/share/ZelmBrowser"},
      {"absolute data home wins", {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data/ana"}}, "/data/ana/ZelmBrowser"},
      {"relative data home is ignored", {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "share"}},
       "/home/ana/.local/share/ZelmBrowser"},
      {"empty data home is ignored", {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", ""}},
       "/home/ana/.local/share/ZelmBrowser"},
      {"no home", {}, nullptr},
      {"empty home", {{"HOME", ""}}, nullptr},
      {"relative home", {{"HOME", "ana"}}, nullptr},
      {"data home without home", {{"XDG_DATA_HOME", "/data/ana"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto paths = DeriveSetupPaths(c.environment);
    if (c.installFolder == nullptr) {
      EXPECT_FALSE(paths.has_value());
      continue;
    }
    ASSERT_TRUE(paths.has_value());
    EXPECT_EQ(paths->installFolder, c.installFolder);
  }
}

TEST(SetupPaths, EveryFileHasItsPlace) {
  const auto paths = DeriveSetupPaths({{"HOME", "/nonexistent/ana"}, {"XDG_DATA_HOME", "/d"}});
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(paths->browserPath, "/d/ZelmBrowser/ZelmBrowser");
  EXPECT_EQ(paths->licencePath, "/d/ZelmBrowser/LICENSE.txt");
  EXPECT_EQ(paths->uninstallerPath, "/d/ZelmBrowser/Uninstall");
  EXPECT_EQ(paths->menuEntryPath, "/d/applications/zelm-browser.desktop");
  EXPECT_EQ(paths->registrationPath, "/d/zelm-browser/uninstall-registration");
  // No user-dirs.dirs exists under this home.
  EXPECT_EQ(paths->desktopEntryPath, "/nonexistent/ana/Desktop/zelm-browser.desktop");
}

TEST(SetupPaths, DesktopDirIsReadLikeXdgUserDirs) {
  struct Case {
    const char* name;
    const char* text;
    const char* folder;  // nullptr: no valid line
  };
  const Case cases[] = {
      {"relative to home", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/ana/Schreibtisch"},
      {"absolute", "XDG_DESKTOP_DIR=\"/srv/desk\"\n", "/srv/desk"},
      {"home itself", "XDG_DESKTOP_DIR=\"$HOME/\"\n", "/home/ana"},
      {"blanks around", "  XDG_DESKTOP_DIR = \"$HOME/Área de Trabalho\"  \n", "/home/ana/Área de Trabalho"},
      {"escaped quote", "XDG_DESKTOP_DIR=\"$HOME/a\\\"b\"\n", "/home/ana/a\"b"},
      {"among other folders, no final newline",
       "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\nXDG_DESKTOP_DIR=\"$HOME/Desk\"",
       "/home/ana/Desk"},
      {"last valid line wins", "XDG_DESKTOP_DIR=\"$HOME/One\"\nXDG_DESKTOP_DIR=\"$HOME/Two\"\n", "/home/ana/Two"},
      {"commented out", "#XDG_DESKTOP_DIR=\"$HOME/Desk\"\n", nullptr},
      {"unquoted", "XDG_DESKTOP_DIR=$HOME/Desk\n", nullptr},
      {"relative path", "XDG_DESKTOP_DIR=\"Desk\"\n", nullptr},
      {"other variable", "XDG_DESKTOP_DIRECTORY=\"$HOME/Desk\"\n", nullptr},
      {"empty file", "", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = ParseDesktopDir(c.text, "/home/ana");
    if (c.folder == nullptr) {
      EXPECT_FALSE(folder.has_value()) << *folder;
    } else {
      EXPECT_EQ(folder.value_or("<none>"), c.folder);
    }
  }
}

TEST(SetupPaths, DesktopFolderComesFromTheConfigHome) {
  TempHome t;
  Environment env = t.Env();
  EXPECT_EQ(DesktopFolder(env, t.home.string()), (t.home / "Desktop").string()) << "no user-dirs.dirs";

  WriteFile(t.home / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Mesa\"\n");
  EXPECT_EQ(DesktopFolder(env, t.home.string()), (t.home / "Mesa").string());

  // An XDG_CONFIG_HOME elsewhere replaces ~/.config entirely.
  const auto config = t.Outside("config");
  env["XDG_CONFIG_HOME"] = config.string();
  EXPECT_EQ(DesktopFolder(env, t.home.string()), (t.home / "Desktop").string());
  WriteFile(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk\"\n");
  EXPECT_EQ(DesktopFolder(env, t.home.string()), "/srv/desk");
  EXPECT_EQ(DeriveSetupPaths(env)->desktopEntryPath, "/srv/desk/zelm-browser.desktop");
}

TEST(SetupEnvironment, ReadsNameValuePairs) {
  const char* envp[] = {"HOME=/home/ana", "EMPTY=", "EQUALS=a=b", "NOEQUALS", "HOME=/second", nullptr};
  const Environment env = EnvironmentFromEnvp(envp);
  EXPECT_EQ(GetVariable(env, "HOME"), "/home/ana");
  EXPECT_EQ(GetVariable(env, "EQUALS"), "a=b");
  EXPECT_EQ(GetVariable(env, "EMPTY"), "");
  EXPECT_EQ(env.count("NOEQUALS"), 0u);
  EXPECT_EQ(GetVariable(env, "MISSING"), "");
}

}  // namespace
}  // namespace zelm
