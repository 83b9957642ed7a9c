#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/wait.h>

#include "base/safe_file.h"
#include "base/spawn_process.h"
#include "log_capture_support.h"
#include "setup_test_support.h"

extern char** environ;

namespace zelm {
namespace {

using namespace setuptest;

constexpr const char* kInstalledText =
    "Zelm Browser instalado com sucesso em:\n"
    "%s"
    "\n\nDeseja abrir o Zelm Browser agora?";

// One installer run against a temporary home: the payload, the program that
// plays "the running setup", the helper candidates and the scripted desktop.
class SetupRun : public ::testing::Test {
 protected:
  SetupRun() {
    WriteFile(setupProgram, "setup program bytes", fs::perms(0755));
    WriteFile(runtimeHelper, "helper", fs::perms(0755));
  }

  int Run(const std::string& commandLine) {
    SetupContext context{home.Env(), {browser, licence}, selfExecutable.string(), {runtimeHelper.string()},
                         dialogs, launcher};
    return RunSetup(commandLine, context);
  }

  std::string InstalledMessage(bool withWarning) const {
    std::string text = kInstalledText;
    std::string folder = home.InstallFolder().string();
    if (withWarning) {
      folder +=
          "\n\nAviso: QtWebEngine Runtime (QtWebEngineProcess) nao detectado. "
          "Instale com: sudo apt install libqt6webenginecore6-bin";
    }
    return text.replace(text.find("%s"), 2, folder);
  }

  TempHome home;
  fs::path setupProgram = home.Outside("ZelmSetup");
  fs::path selfExecutable = setupProgram;
  fs::path runtimeHelper = home.Outside("QtWebEngineProcess");
  std::string browser = std::string(3000, 'B') + "browser";
  std::string licence = "MIT licence text";
  ScriptedDialogs dialogs;
  RecordingLauncher launcher;
};

fs::perms Perms(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

TEST_F(SetupRun, SilentInstallWritesEverythingAndShowsNothing) {
  EXPECT_EQ(Run("ZelmSetup --silent"), 0);

  EXPECT_EQ(ReadFile(home.Browser()), browser);
  EXPECT_EQ(Perms(home.Browser()), fs::perms(0755));
  EXPECT_EQ(ReadFile(home.Licence()), licence);
  EXPECT_EQ(ReadFile(home.Uninstaller()), "setup program bytes");
  EXPECT_EQ(Perms(home.Uninstaller()), fs::perms(0755));

  const std::string entry = ReadFile(home.MenuEntry());
  EXPECT_NE(entry.find("Exec=" + home.Browser().string() + " %U\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("Path=" + home.InstallFolder().string() + "\n"), std::string::npos) << entry;

  const std::string registration = ReadFile(home.Registration());
  EXPECT_NE(registration.find("UninstallString=\"" + home.Uninstaller().string() + "\" --uninstall\n"),
            std::string::npos)
      << registration;
  EXPECT_NE(registration.find("EstimatedSize=66\n"), std::string::npos) << "3007 bytes: 2 KiB + 64";

  EXPECT_FALSE(fs::exists(home.DesktopShortcut())) << "the desktop shortcut is never created";
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(SetupRun, InstallAsksToOpenTheBrowser) {
  struct Case {
    const char* name;
    bool runtimePresent;
    bool answer;
  };
  for (const Case c : {Case{"runtime present, yes", true, true}, Case{"runtime present, no", true, false},
                       Case{"runtime missing, yes", false, true}}) {
    SCOPED_TRACE(c.name);
    if (!c.runtimePresent) fs::remove(runtimeHelper);
    dialogs = {};
    dialogs.answer = c.answer;
    launcher.calls.clear();

    EXPECT_EQ(Run("ZelmSetup"), 0);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Zelm Browser Setup");
    EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Information);
    EXPECT_EQ(dialogs.shown[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(dialogs.shown[0].text, InstalledMessage(!c.runtimePresent));
    if (c.answer) {
      ASSERT_EQ(launcher.calls.size(), 1u);
      EXPECT_EQ(launcher.calls[0].program, home.Browser().string());
      EXPECT_EQ(launcher.calls[0].workingFolder, home.InstallFolder().string());
    } else {
      EXPECT_TRUE(launcher.calls.empty());
    }
  }
}

TEST_F(SetupRun, OptionsAreCaseSensitiveSubstringsOfTheWholeLine) {
  struct Case {
    const char* line;
    bool uninstall;
    bool silent;
  };
  const Case cases[] = {
      {"ZelmSetup", false, false},
      {"ZelmSetup --silent", false, true},
      {"Uninstall --uninstall --silent", true, true},
      {"Uninstall --silent--uninstall", true, true},
      {"ZelmSetup x--silentx", false, true},
      {"ZelmSetup --SILENT --Uninstall", false, false},
      {"/tmp/--uninstall/ZelmSetup", true, false},
  };
  for (const auto& c : cases) {
    const SetupOptions options = ParseSetupOptions(c.line);
    EXPECT_EQ(options.uninstall, c.uninstall) << c.line;
    EXPECT_EQ(options.silent, c.silent) << c.line;
  }
  const char* argv[] = {"/opt/Uninstall", "--uninstall", "--silent"};
  EXPECT_EQ(JoinCommandLine(3, argv), "/opt/Uninstall --uninstall --silent");
}

TEST_F(SetupRun, SecondInstallOverwritesEveryFile) {
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  for (const fs::path& p : {home.Browser(), home.Licence(), home.Uninstaller(), home.MenuEntry(), home.Registration()}) {
    WriteFile(p, "stale", fs::perms(0600));
  }
  browser = std::string(5000, 'N');
  licence = "new licence";
  WriteFile(setupProgram, "newer setup program", fs::perms(0755));

  EXPECT_EQ(Run("ZelmSetup --silent"), 0);

  EXPECT_EQ(ReadFile(home.Browser()), browser);
  EXPECT_EQ(Perms(home.Browser()), fs::perms(0755)) << "an existing file gets the executable mode too";
  EXPECT_EQ(ReadFile(home.Licence()), licence);
  EXPECT_EQ(ReadFile(home.Uninstaller()), "newer setup program");
  EXPECT_EQ(ReadFile(home.MenuEntry()).rfind("[Desktop Entry]\n", 0), 0u);
  EXPECT_NE(ReadFile(home.Registration()).find("EstimatedSize=68\n"), std::string::npos);
}

// The real situation: the installed browser is running. Linux will not open
// a running executable for writing, so the installer must stop before it
// touches anything else.
TEST_F(SetupRun, RunningBrowserStopsTheInstallWithCode2) {
  std::string sleepProgram;
  ASSERT_TRUE(ReadWholeFile("/bin/sleep", sleepProgram));
  browser = sleepProgram;
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  const auto pid = SpawnProcess({home.Browser().string(), "30"}, home.InstallFolder().string(), environ);
  ASSERT_TRUE(pid.has_value());

  const fs::path before[] = {home.Licence(), home.Uninstaller(), home.MenuEntry(), home.Registration()};
  std::vector<std::string> contents;
  for (const auto& p : before) contents.push_back(ReadFile(p));
  browser = "a newer browser";
  licence = "a newer licence";
  WriteFile(setupProgram, "a newer setup", fs::perms(0755));

  const int silentCode = Run("ZelmSetup --silent");
  const int interactiveCode = Run("ZelmSetup");
  ::kill(*pid, SIGKILL);
  ::waitpid(*pid, nullptr, 0);

  EXPECT_EQ(silentCode, 2);
  EXPECT_EQ(interactiveCode, 2);
  EXPECT_EQ(ReadFile(home.Browser()), sleepProgram);
  for (std::size_t i = 0; i < contents.size(); ++i) EXPECT_EQ(ReadFile(before[i]), contents[i]) << before[i];
  ASSERT_EQ(dialogs.shown.size(), 1u) << "only the interactive run shows a box";
  EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(dialogs.shown[0].buttons, BoxButtons::Ok);
  EXPECT_EQ(dialogs.shown[0].title, "Zelm Browser Setup");
  EXPECT_EQ(dialogs.shown[0].text, "Falha ao extrair ZelmBrowser. Feche o navegador se estiver aberto.");
  EXPECT_TRUE(launcher.calls.empty());
}

TEST_F(SetupRun, EmptyPayloadIsAFailureToWriteTheBrowser) {
  browser.clear();
  EXPECT_EQ(Run("ZelmSetup --silent"), 2);
  EXPECT_FALSE(fs::exists(home.Browser()));
  EXPECT_FALSE(fs::exists(home.Registration()));
}

TEST_F(SetupRun, NoHomeExitsWith1WithoutABox) {
  SetupContext context{{}, {browser, licence}, selfExecutable.string(), {}, dialogs, launcher};
  EXPECT_EQ(RunSetup("ZelmSetup", context), 1);
  EXPECT_EQ(RunSetup("Uninstall --uninstall", context), 1);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(SetupRun, QuietFailuresAfterTheBrowserDoNotStopTheInstall) {
  // The menu folder and the registration folder are files, so nothing can
  // be written there; the licence is empty; the running program is gone.
  WriteFile(home.DataHome() / "applications", "not a folder");
  WriteFile(home.DataHome() / "zelm-browser", "not a folder");
  licence.clear();
  selfExecutable = home.Outside("vanished");
  dialogs.answer = true;

  test::LogLines log;
  EXPECT_EQ(Run("ZelmSetup"), 0);
  // Nobody is shown these, so each leaves a line in the log.
  const fs::path hashRecord = home.DataHome() / "zelm-browser/browser.sha256";
  EXPECT_EQ(log.lines,
            (std::vector<std::string>{
                "zelm: cannot write " + hashRecord.string() + ": " + std::strerror(ENOTDIR),
                "zelm: cannot copy the uninstaller from " + selfExecutable.string() + ": " + std::strerror(ENOENT),
                "zelm: cannot write " + home.MenuEntry().string() + ": " + std::strerror(ENOTDIR),
                "zelm: cannot write " + home.Registration().string() + ": " + std::strerror(ENOTDIR),
            }));

  EXPECT_EQ(ReadFile(home.Browser()), browser);
  EXPECT_FALSE(fs::exists(home.Licence()));
  EXPECT_FALSE(fs::exists(home.Uninstaller()));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].text, InstalledMessage(false));
  EXPECT_EQ(launcher.calls.size(), 1u);
}

// Every file and folder under the data home, the empty menu folder aside.
std::vector<std::string> LeftUnder(const fs::path& dataHome) {
  std::vector<std::string> left;
  if (!fs::exists(dataHome)) return left;
  for (const auto& entry : fs::recursive_directory_iterator(dataHome)) {
    if (entry.path() == dataHome / "applications" && fs::is_empty(entry.path())) continue;
    left.push_back(fs::relative(entry.path(), dataHome).string());
  }
  return left;
}

TEST_F(SetupRun, TheInstalledUninstallerRunWithoutArgumentsAsksAndRemovesEverythingItselfLast) {
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  fs::create_directories(home.DesktopShortcut().parent_path());
  fs::copy_file(home.MenuEntry(), home.DesktopShortcut());  // the user put the menu entry on the desktop

  // Reached through a symbolic link, as a launcher or a desktop might do.
  const fs::path link = home.Outside("uninstall-link");
  fs::create_symlink(home.Uninstaller(), link);
  selfExecutable = link;
  dialogs.answer = false;
  EXPECT_EQ(Run(link.string()), 0);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Question);
  EXPECT_EQ(dialogs.shown[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(dialogs.shown[0].title, "Zelm Browser Setup");
  EXPECT_EQ(dialogs.shown[0].text, "Remover o Zelm Browser?");
  EXPECT_EQ(ReadFile(home.Browser()), browser) << "answered No: nothing removed, nothing installed";
  EXPECT_TRUE(fs::exists(home.DesktopShortcut()));

  dialogs = {};
  dialogs.answer = true;
  EXPECT_EQ(Run(link.string()), 0);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].icon, BoxIcon::Information);
  EXPECT_EQ(dialogs.shown[1].text, "Zelm Browser foi desinstalado com sucesso.");
  EXPECT_EQ(LeftUnder(home.DataHome()), std::vector<std::string>{}) << "no file and no folder of the browser";
  EXPECT_FALSE(fs::exists(home.DesktopShortcut()));
  EXPECT_TRUE(launcher.calls.empty());

  // Silent, as the installed copy: the same without a box.
  selfExecutable = setupProgram;
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  selfExecutable = home.Uninstaller();
  dialogs = {};
  EXPECT_EQ(Run(home.Uninstaller().string() + " --silent"), 0);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(LeftUnder(home.DataHome()), std::vector<std::string>{});
}

TEST_F(SetupRun, UninstallRemovesTheInstallationButKeepsUserData) {
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  WriteFile(home.InstallFolder() / "zelm_userdata/session.json", "{}");
  selfExecutable = home.Uninstaller();
  dialogs.answer = true;

  EXPECT_EQ(Run(home.Uninstaller().string() + " --uninstall"), 0);

  for (const fs::path& gone : {home.Browser(), home.Licence(), home.Uninstaller(), home.MenuEntry(),
                               home.Registration(), home.Registration().parent_path()}) {
    EXPECT_FALSE(fs::exists(gone)) << gone;
  }
  EXPECT_EQ(LeftUnder(home.DataHome()), (std::vector<std::string>{"ZelmBrowser", "ZelmBrowser/zelm_userdata",
                                                                  "ZelmBrowser/zelm_userdata/session.json"}));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[1].text,
            "Zelm Browser foi desinstalado com sucesso.\n\n"
            "Seus dados (sessão, cofre de senhas e dados dos sites) continuam em:\n" +
                (home.InstallFolder() / "zelm_userdata").string());

  // A later installation finds the data again.
  selfExecutable = setupProgram;
  EXPECT_EQ(Run("ZelmSetup --silent"), 0);
  EXPECT_EQ(ReadFile(home.InstallFolder() / "zelm_userdata/session.json"), "{}");
}

TEST_F(SetupRun, UninstallSucceedsWhateverIsAlreadyMissing) {
  // Never installed, no desktop shortcut: there is nothing to remove.
  dialogs.answer = true;
  EXPECT_EQ(Run("Uninstall --uninstall"), 0);
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0].text, "Remover o Zelm Browser?");
  EXPECT_EQ(dialogs.shown[1].title, "Zelm Browser Setup");
  EXPECT_EQ(dialogs.shown[1].icon, BoxIcon::Information);
  EXPECT_EQ(dialogs.shown[1].buttons, BoxButtons::Ok);
  EXPECT_EQ(dialogs.shown[1].text, "Zelm Browser foi desinstalado com sucesso.");

  // Installed, but the desktop shortcut never existed.
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  EXPECT_EQ(Run("Uninstall --uninstall --silent"), 0);
  EXPECT_FALSE(fs::exists(home.Browser()));
  EXPECT_FALSE(fs::exists(home.Registration()));
  EXPECT_FALSE(fs::exists(home.Uninstaller())) << "recognised by the hash recorded at install";
}

// Files of the user's under the installer's names: a desktop shortcut the
// installer never wrote, a menu entry the user changed, another program
// called Uninstall. Each is kept and named, whatever its first line says.
TEST_F(SetupRun, UninstallKeepsTheUsersOwnFilesOfTheSameNames) {
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  const std::string ownShortcut = "[Desktop Entry]\nType=Application\nName=My browser\nExec=/usr/bin/true\n";
  WriteFile(home.DesktopShortcut(), ownShortcut);
  const std::string changedEntry = ReadFile(home.MenuEntry()) + "NoDisplay=true\n";
  WriteFile(home.MenuEntry(), changedEntry);
  WriteFile(home.Uninstaller(), "another program", fs::perms(0755));
  const std::string registration = ReadFile(home.Registration());
  dialogs.answer = true;

  EXPECT_EQ(Run("ZelmSetup --uninstall"), kSetupExitFilesKept);

  EXPECT_EQ(ReadFile(home.DesktopShortcut()), ownShortcut);
  EXPECT_EQ(ReadFile(home.MenuEntry()), changedEntry);
  EXPECT_EQ(ReadFile(home.Uninstaller()), "another program");
  EXPECT_FALSE(fs::exists(home.Browser()));
  EXPECT_FALSE(fs::exists(home.Registration()));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  for (const fs::path& named : {home.DesktopShortcut(), home.MenuEntry(), home.Uninstaller()}) {
    EXPECT_NE(dialogs.shown[1].text.find("\n" + named.string() + " (o conteúdo não é o que foi instalado)"),
              std::string::npos)
        << named << "\n"
        << dialogs.shown[1].text;
  }

  // A registration written for another folder is not this installation's.
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  const std::string foreign = ReadFile(home.Registration()) + "Comments=mine\n";
  WriteFile(home.Registration(), foreign);
  EXPECT_EQ(Run("ZelmSetup --uninstall --silent"), kSetupExitFilesKept);
  EXPECT_EQ(ReadFile(home.Registration()), foreign);
}

TEST_F(SetupRun, UninstallKeepsAForeignFileInTheRegistrationFolder) {
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  WriteFile(home.Registration().parent_path() / "notes", "mine");
  EXPECT_EQ(Run("Uninstall --uninstall --silent"), 0);
  EXPECT_FALSE(fs::exists(home.Registration()));
  EXPECT_EQ(ReadFile(home.Registration().parent_path() / "notes"), "mine");
}

struct FileState {
  std::string bytes;
  mode_t mode;
  bool operator==(const FileState&) const = default;
};

FileState StateOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {ReadFile(path), st.st_mode};
}

// Each file the installer writes, with a link planted in its place that
// points at a file of the user's elsewhere: the install stops before
// writing anything, the linked file keeps its bytes and mode, and the box
// names the planted path.
TEST_F(SetupRun, PlantedLinksStopTheInstallAndTheirTargetsAreUntouched) {
  const std::vector<fs::path> planted = {home.Browser(),   home.Licence(),      home.Uninstaller(),
                                         home.MenuEntry(), home.Registration(), home.InstallFolder()};
  for (const fs::path& place : planted) {
    const fs::path victim = home.Outside("victim");
    WriteFile(victim, "the user's own file", fs::perms(0600));
    if (place == home.InstallFolder()) fs::create_directories(home.Outside("elsewhere"));
    fs::create_directories(place.parent_path());
    fs::create_symlink(place == home.InstallFolder() ? home.Outside("elsewhere") : victim, place);
    const FileState before = StateOf(victim);
    dialogs.shown.clear();

    EXPECT_EQ(Run("ZelmSetup"), kSetupExitTargetRefused) << place;
    EXPECT_EQ(Run("ZelmSetup --silent"), kSetupExitTargetRefused) << place;

    EXPECT_EQ(StateOf(victim), before) << place;
    EXPECT_TRUE(!fs::exists(home.Outside("elsewhere")) || fs::is_empty(home.Outside("elsewhere"))) << place;
    EXPECT_FALSE(fs::exists(home.Registration()) && !fs::is_symlink(home.Registration())) << place;
    ASSERT_EQ(dialogs.shown.size(), 1u) << place;
    EXPECT_EQ(dialogs.shown[0].icon, BoxIcon::Error);
    EXPECT_EQ(dialogs.shown[0].text, "Instalação cancelada: " + place.string() +
                                         " (o caminho é um link simbólico). "
                                         "Nada foi alterado; remova-o e tente de novo.");
    EXPECT_TRUE(launcher.calls.empty());
    fs::remove_all(home.DataHome());
    fs::remove(victim);
  }
}

TEST_F(SetupRun, AFifoInPlaceOfAFileIsRefusedWithoutHanging) {
  fs::create_directories(home.InstallFolder());
  ASSERT_EQ(::mkfifo(home.Licence().c_str(), 0644), 0);
  EXPECT_EQ(Run("ZelmSetup --silent"), kSetupExitTargetRefused);
  EXPECT_TRUE(fs::is_fifo(home.Licence()));
  EXPECT_FALSE(fs::exists(home.Browser()));
}

// The uninstaller through a linked install folder, and with links, a FIFO
// and a changed browser under its file names: it removes nothing of those,
// names each one, and exits with code 4.
TEST_F(SetupRun, UninstallRemovesOnlyWhatItRecognises) {
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  const fs::path realFolder = home.Outside("real-install");
  fs::rename(home.InstallFolder(), realFolder);
  fs::create_symlink(realFolder, home.InstallFolder());
  const fs::path victim = home.Outside("victim.desktop");
  WriteFile(victim, "[Desktop Entry]\nName=Someone else's\n", fs::perms(0644));
  fs::remove(home.MenuEntry());
  fs::create_symlink(victim, home.MenuEntry());
  fs::create_directories(home.DesktopShortcut().parent_path());
  ASSERT_EQ(::mkfifo(home.DesktopShortcut().c_str(), 0644), 0);
  const FileState browserBefore = StateOf(realFolder / "ZelmBrowser");
  const FileState victimBefore = StateOf(victim);
  selfExecutable = realFolder / "Uninstall";
  dialogs.answer = true;

  EXPECT_EQ(Run("Uninstall --uninstall"), kSetupExitFilesKept);

  EXPECT_EQ(StateOf(realFolder / "ZelmBrowser"), browserBefore);
  EXPECT_EQ(StateOf(realFolder / "LICENSE.txt").bytes, licence);
  EXPECT_EQ(StateOf(victim), victimBefore);
  EXPECT_TRUE(fs::is_symlink(home.MenuEntry()));
  EXPECT_TRUE(fs::is_fifo(home.DesktopShortcut()));
  EXPECT_FALSE(fs::exists(home.Registration())) << "the registration is recognised and removed";
  EXPECT_TRUE(fs::exists(realFolder / "Uninstall")) << "not removed through the link either";
  ASSERT_EQ(dialogs.shown.size(), 2u);
  const std::string& text = dialogs.shown[1].text;
  EXPECT_EQ(dialogs.shown[1].icon, BoxIcon::Error);
  for (const fs::path& named :
       {home.MenuEntry(), home.DesktopShortcut(), home.Browser(), home.Licence(), home.Uninstaller()}) {
    EXPECT_NE(text.find("\n" + named.string() + " ("), std::string::npos) << named << "\n" << text;
  }

  // A browser that is not the installed one (changed since) is kept too.
  fs::remove(home.InstallFolder());
  fs::rename(realFolder, home.InstallFolder());
  fs::remove(home.MenuEntry());
  fs::remove(home.DesktopShortcut());
  ASSERT_EQ(Run("ZelmSetup --silent"), 0);
  WriteFile(home.Browser(), "a program the user put here", fs::perms(0755));
  dialogs.shown.clear();
  EXPECT_EQ(Run("Uninstall --uninstall"), kSetupExitFilesKept);
  EXPECT_EQ(ReadFile(home.Browser()), "a program the user put here");
  EXPECT_FALSE(fs::exists(home.Licence()));
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_NE(dialogs.shown[1].text.find(home.Browser().string() + " (o conteúdo não é o que foi instalado)"),
            std::string::npos)
      << dialogs.shown[1].text;
}

}  // namespace
}  // namespace zelm
