// The data folder on a real small disk, filled up or made read-only under
// a running browser core. The vault and the session say why they could not write, keep their
// files byte for byte, leave no temporary file behind, and write what only
// memory held once the disk takes it again.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/browser_app.h"
#include "app_test_support.h"
#include "base/utf.h"
#include "fake_web_engine.h"
#include "model/session_file.h"
#include "session_test_support.h"
#include "small_disk_support.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using sessiontest::FolderEntries;
using sessiontest::ReadText;
using namespace smalldisk;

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
    app.Host().Blocker().WaitForLists();  // its writes are done before the disk changes
    app.OpenCommandBar(true);
    app.GetCommandBar().OnEnter(u"https://example.com/");
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
    app.WaitForSessionWrites();  // the new tab, written at once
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
    lines.push_back(Utf16ToUtf8(login.site, UtfRule::Lenient) + " " + Utf16ToUtf8(login.user, UtfRule::Lenient) + " " +
                    Utf16ToUtf8(login.password, UtfRule::Lenient));
  }
  return lines;
}

std::vector<std::u16string> NoticeTexts(Notices& notices) {
  std::vector<std::u16string> texts;
  for (const Notices::Entry* entry : notices.Visible()) texts.push_back(entry->notice.text);
  return texts;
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
  b.SaveTick();
  EXPECT_EQ(NoticeTexts(b.app.GetNotices()),
            (std::vector<std::u16string>{u"Não foi possível salvar o cofre: " + problem.vaultCause +
                                             u" O login continua guardado na memória e será gravado na próxima vez "
                                             u"que o cofre for salvo.",
                                         u"Não foi possível salvar a sessão: " + problem.sessionCause +
                                             u". As alterações estão guardadas na memória; tentando de novo…"}));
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

  // The next tick writes the session, with no further change, and each
  // notice went with the save that ended its condition.
  b.SaveTick();
  b.SaveTick();
  EXPECT_EQ(NoticeTexts(b.app.GetNotices()), std::vector<std::u16string>{});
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
  for (const DiskProblem& problem : problems) {
    SCOPED_TRACE(problem.name);
    const std::string why =
        RunOnEachSmallDisk("zelm_userdata", [&problem](const std::string& base) { LoseNothingOn(problem, base); });
    if (!why.empty()) GTEST_SKIP() << why;
  }
}

}  // namespace
}  // namespace zelm
