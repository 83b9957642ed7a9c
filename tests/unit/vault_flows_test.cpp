// The three vault flows driven with scripted dialog answers: what is
// asked, in which words, what ends up in the file, and what a page gets.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <deque>
#include <optional>

#include "ui/dialogs.h"
#include "vault/vault_flows.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using namespace vaulttest;

// Answers dialogs from a script and writes down every one it was shown.
class ScriptedDialogs : public Dialogs {
 public:
  bool AskYesNo(std::u16string_view caption, std::u16string_view text) override {
    shown.push_back(u"ask|" + std::u16string(caption) + u"|" + std::u16string(text));
    return answerYes;
  }
  void ShowMessage(std::u16string_view caption, std::u16string_view text,
                   MessageIcon icon) override {
    shown.push_back(u"message|" + std::u16string(caption) + u"|" + std::u16string(text) +
                    (icon == MessageIcon::Warning ? u"|warning" : u"|other"));
  }
  bool PromptMasterPassword(bool createMode, std::u16string_view prompt,
                            std::u16string& password) override {
    shown.push_back(std::u16string(createMode ? u"create|" : u"enter|") + std::u16string(prompt));
    EXPECT_FALSE(passwords.empty()) << "unexpected password prompt";
    if (passwords.empty()) return false;
    const std::optional<std::u16string> typed = passwords.front();
    passwords.pop_front();
    if (!typed) return false;
    password = *typed;
    return true;
  }
  void ShowVaultManager(PasswordVault& vault) override {
    shown.push_back(u"manager|" + std::u16string(1, char16_t(u'0' + vault.SnapshotLogins().size())));
  }

  bool answerYes = true;
  std::deque<std::optional<std::u16string>> passwords;  // nullopt cancels
  std::vector<std::u16string> shown;
};

struct ScriptRun {
  TabId tab;
  std::u16string site;
  std::u16string script;
};

constexpr std::u16string_view kAsk = u"ask|Zelm Browser — Cofre de Senhas|";
constexpr std::u16string_view kWrong = u"message|Cofre de Senhas|Senha mestra incorreta.|warning";
constexpr std::u16string_view kFirstSave = u"create|Primeiro salvamento: defina sua senha mestra do cofre:";
constexpr std::u16string_view kEnterSave = u"enter|Digite sua senha mestra para salvar no cofre:";
constexpr std::u16string_view kCreateManager =
    u"create|Defina uma senha mestra para criptografar seu cofre local:";
constexpr std::u16string_view kEnterManager =
    u"enter|Digite sua senha mestra para visualizar as senhas salvas:";

std::u16string Ask(std::u16string_view site, std::u16string_view user) {
  return std::u16string(kAsk) + u"Salvar login para " + std::u16string(site) + u"?\nUsuario: " +
         std::u16string(user);
}

struct Browser {
  explicit Browser(bool isPrivate = false)
      : path(folder.File("zelm_userdata/vault.bin")),
        vault(path, kFastIterations),
        flows(vault, dialogs, isPrivate,
              [this](TabId tab, std::u16string_view site, std::u16string_view script) {
                runs.push_back({tab, std::u16string(site), std::u16string(script)});
              }) {}

  // The logins a fresh process finds in the file with this password.
  std::vector<VaultEntry> FileLogins(std::u16string_view password = u"master") const {
    PasswordVault other(path, kFastIterations);
    EXPECT_TRUE(other.Unlock(password));
    return other.SnapshotLogins();
  }

  // Unlocks through a first save of one login.
  void SaveFirst(std::u16string_view site, std::u16string_view user, std::u16string_view password) {
    dialogs.passwords.push_back(u"master");
    flows.SaveLogin(site, user, password);
    ASSERT_TRUE(vault.unlocked());
    dialogs.shown.clear();
  }

  TempFolder folder;
  std::string path;
  PasswordVault vault;
  ScriptedDialogs dialogs;
  std::vector<ScriptRun> runs;
  VaultFlows flows;
};

using Shown = std::vector<std::u16string>;

TEST(VaultSaveLogin, FirstSaveChoosesAMasterPasswordCreatesTheFileAndStores) {
  Browser b;
  b.dialogs.passwords.push_back(u"master");
  b.flows.SaveLogin(u"HTTPS://Site.Example:8443", u"ana", u"pw1");
  EXPECT_EQ(b.dialogs.shown, (Shown{Ask(u"HTTPS://Site.Example:8443", u"ana"), std::u16string(kFirstSave)}));
  const std::vector<VaultEntry> expected = {{u"https://site.example:8443", u"ana", u"pw1"}};
  EXPECT_EQ(b.FileLogins(), expected);
}

TEST(VaultSaveLogin, AnOpenVaultSavesWithoutAskingForThePasswordAndReplacesTheSameUser) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"old");
  b.flows.SaveLogin(u"https://a.b", u"ana", u"new");
  b.flows.SaveLogin(u"https://a.b", u"", u"anon");
  EXPECT_EQ(b.dialogs.shown, (Shown{Ask(u"https://a.b", u"ana"), Ask(u"https://a.b", u"(sem usuario)")}));
  const std::vector<VaultEntry> expected = {{u"https://a.b", u"ana", u"new"},
                                            {u"https://a.b", u"", u"anon"}};
  EXPECT_EQ(b.FileLogins(), expected);
}

TEST(VaultSaveLogin, ALockedVaultWithAFileAsksInEnterMode) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  PasswordVault later(b.path, kFastIterations);
  ScriptedDialogs dialogs;
  VaultFlows flows(later, dialogs, false, nullptr);
  dialogs.passwords.push_back(u"master");
  flows.SaveLogin(u"https://c.d", u"bia", u"2");
  EXPECT_EQ(dialogs.shown, (Shown{Ask(u"https://c.d", u"bia"), std::u16string(kEnterSave)}));
  EXPECT_EQ(b.FileLogins().size(), 2u);
}

TEST(VaultSaveLogin, WrongPasswordWarnsAndStoresNothing) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  const std::string before = ReadText(b.path);
  PasswordVault later(b.path, kFastIterations);
  ScriptedDialogs dialogs;
  VaultFlows flows(later, dialogs, false, nullptr);
  dialogs.passwords.push_back(u"wrong");
  flows.SaveLogin(u"https://c.d", u"bia", u"2");
  EXPECT_EQ(dialogs.shown, (Shown{Ask(u"https://c.d", u"bia"), std::u16string(kEnterSave), std::u16string(kWrong)}));
  EXPECT_FALSE(later.unlocked());
  EXPECT_EQ(ReadText(b.path), before);
}

TEST(VaultSaveLogin, DecliningOrCancellingStoresAndShowsNothingMore) {
  const struct {
    const char* name;
    bool answerYes;
    bool cancelPrompt;
    std::size_t shownCount;
  } cases[] = {
      {"no_to_the_question", false, false, 1},
      {"cancelled_password", true, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Browser b;
    b.dialogs.answerYes = c.answerYes;
    if (c.cancelPrompt) b.dialogs.passwords.push_back(std::nullopt);
    b.flows.SaveLogin(u"https://a.b", u"ana", u"pw");
    EXPECT_EQ(b.dialogs.shown.size(), c.shownCount);
    EXPECT_FALSE(b.vault.VaultFileExists());
    EXPECT_FALSE(b.vault.unlocked());
  }
}

TEST(VaultSaveLogin, NothingIsAskedForAnEmptyPasswordOrAPageWithoutAnOrigin) {
  for (const std::u16string origin : {u"https://a.b", u"null", u"", u"file://", u"a.b"}) {
    SCOPED_TRACE(std::string(origin.begin(), origin.end()));
    Browser b;
    b.flows.SaveLogin(origin, u"ana", origin == u"https://a.b" ? u"" : u"pw");
    EXPECT_TRUE(b.dialogs.shown.empty());
    EXPECT_FALSE(b.vault.VaultFileExists());
  }
}

TEST(VaultAutofill, ALockedVaultOffersNothingAndAsksNothing) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  PasswordVault locked(b.path, kFastIterations);
  ScriptedDialogs dialogs;
  int runs = 0;
  VaultFlows flows(locked, dialogs, false,
                   [&runs](TabId, std::u16string_view, std::u16string_view) { ++runs; });
  flows.ShowAutofillSuggestions(7, u"https://a.b");
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST(VaultAutofill, OffersTheSitesLoginsInVaultOrderInOneScript) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"p\"1\\");
  b.flows.SaveLogin(u"https://other.site", u"eve", u"secret");
  b.flows.SaveLogin(u"https://a.b", u"", u"tab\there\n");
  b.flows.ShowAutofillSuggestions(7, u"HTTPS://A.B");
  ASSERT_EQ(b.runs.size(), 1u);
  EXPECT_EQ(b.runs[0].tab, 7u);
  EXPECT_EQ(b.runs[0].site, u"https://a.b");
  EXPECT_EQ(b.runs[0].script,
            u"window.__zelmShowAutofill && window.__zelmShowAutofill(["
            u"{u:\"ana\",p:\"p\\\"1\\\\\"},{u:\"\",p:\"tab\\u0009here\\u000a\"}]);");
}

TEST(VaultAutofill, APageGetsNoLoginsOfAnotherSiteOrWithoutAnOrigin) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  for (const std::u16string origin : {u"https://a.b.evil", u"http://a.b", u"https://a.b:444"}) {
    b.flows.ShowAutofillSuggestions(1, origin);
  }
  EXPECT_TRUE(b.runs.empty());
}

// Pages without an origin of their own all report the same text; logins
// filed under it (by a file written elsewhere) are offered to none of them.
TEST(VaultAutofill, LoginsFiledUnderNoOriginAreNeverOffered) {
  Browser b;
  ASSERT_EQ(::mkdir(ParentFolder(b.path).c_str(), 0700), 0);
  WriteVaultWith(b.path, u"master",
                 {{u"null", u"ana", u"1"}, {u"file://", u"bia", u"2"}, {u"", u"eve", u"3"}});
  ASSERT_TRUE(b.vault.Unlock(u"master"));
  for (const std::u16string origin : {u"null", u"file://", u""}) {
    b.flows.ShowAutofillSuggestions(1, origin);
  }
  EXPECT_TRUE(b.runs.empty());
}

TEST(VaultManager, WithoutAFileTheTypedPasswordCreatesTheVault) {
  Browser b;
  b.dialogs.passwords.push_back(u"master");
  b.flows.OpenVaultManager();
  EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kCreateManager), u"manager|0"}));
  EXPECT_TRUE(b.vault.unlocked());
  EXPECT_TRUE(b.FileLogins().empty());
}

TEST(VaultManager, AnOpenVaultStillWantsTheRightPassword) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.dialogs.passwords = {u"wrong", u"master", std::nullopt};
  b.flows.OpenVaultManager();
  b.flows.OpenVaultManager();
  b.flows.OpenVaultManager();
  EXPECT_EQ(b.dialogs.shown,
            (Shown{std::u16string(kEnterManager), std::u16string(kWrong), std::u16string(kEnterManager),
                   u"manager|1", std::u16string(kEnterManager)}));
  EXPECT_TRUE(b.vault.unlocked());
  EXPECT_EQ(b.vault.SnapshotLogins().size(), 1u);
}

TEST(VaultManager, ALockedVaultIsUnlockedByTheManagerAndThenOffersLogins) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  PasswordVault later(b.path, kFastIterations);
  ScriptedDialogs dialogs;
  std::vector<std::u16string> scripts;
  VaultFlows flows(later, dialogs, false,
                   [&scripts](TabId, std::u16string_view, std::u16string_view s) {
                     scripts.emplace_back(s);
                   });
  dialogs.passwords = {u"wrong", u"master"};
  flows.OpenVaultManager();
  EXPECT_FALSE(later.unlocked());
  flows.OpenVaultManager();
  EXPECT_EQ(dialogs.shown, (Shown{std::u16string(kEnterManager), std::u16string(kWrong),
                                  std::u16string(kEnterManager), u"manager|1"}));
  flows.ShowAutofillSuggestions(3, u"https://a.b");
  EXPECT_EQ(scripts.size(), 1u);
}

TEST(VaultFlowsPrivate, APrivateWindowNeverTouchesTheVault) {
  Browser normal;
  normal.SaveFirst(u"https://a.b", u"ana", u"1");
  const std::string before = ReadText(normal.path);

  ScriptedDialogs dialogs;
  int runs = 0;
  VaultFlows flows(normal.vault, dialogs, true,
                   [&runs](TabId, std::u16string_view, std::u16string_view) { ++runs; });
  flows.SaveLogin(u"https://a.b", u"ana", u"changed");
  flows.ShowAutofillSuggestions(1, u"https://a.b");
  flows.OpenVaultManager();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(ReadText(normal.path), before);
  EXPECT_EQ(normal.vault.SnapshotLogins()[0].password, u"1");

  Browser fresh(true);
  fresh.flows.OpenVaultManager();
  fresh.flows.SaveLogin(u"https://a.b", u"ana", u"pw");
  EXPECT_TRUE(fresh.dialogs.shown.empty());
  EXPECT_FALSE(fresh.vault.VaultFileExists());
}

}  // namespace
}  // namespace zelm
