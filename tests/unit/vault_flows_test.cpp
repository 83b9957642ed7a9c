// The vault flows driven with scripted dialog answers and a recording of
// the browser-drawn list and save bar: what is asked, in which words, what
// ends up in the file, and what a page gets (nothing but the one login the
// user picked).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <optional>

#include "app/dialogs.h"
#include "app/vault_flows.h"
#include "log_capture_support.h"
#include "vault_test_support.h"

namespace zelm {
namespace {

using namespace vaulttest;

// Answers dialogs from a script and writes down every one it was shown.
class ScriptedDialogs : public Dialogs {
 public:
  // The vault's questions are the window's save bar, never a dialog: a
  // question asked here shows up in `shown` and fails the comparison.
  bool AskYesNo(std::u16string_view caption, std::u16string_view text) override {
    shown.push_back(u"ask|" + std::u16string(caption) + u"|" + std::u16string(text));
    return false;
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
  bool PromptSignIn(std::u16string_view, std::u16string&, std::u16string&) override { return false; }
  std::optional<SavePageAnswer> AskSavePage(const std::string&, SavePageFormat) override { return std::nullopt; }
  std::optional<PrintJob> AskPrint(const std::string&, std::u16string_view) override { return std::nullopt; }
  int AskChoice(std::u16string_view, std::u16string_view text, const std::vector<std::u16string>&,
                int escape) override {
    shown.push_back(u"choice|" + std::u16string(text));
    return escape;
  }
  std::optional<std::string> ChooseFileToSave(std::u16string_view caption, const std::string&) override {
    shown.push_back(u"file|" + std::u16string(caption));
    return std::nullopt;
  }
  bool AskPage(PageDialogRequest& request) override {
    shown.push_back(u"page|" + request.caption);
    return false;
  }
  void ShowVaultManager(PasswordVault& vault) override {
    shown.push_back(u"manager|" + std::u16string(1, char16_t(u'0' + vault.SnapshotLogins().size())));
  }

  std::deque<std::optional<std::u16string>> passwords;  // nullopt cancels
  std::vector<std::u16string> shown;
};

// The list and the bar as the window would show them.
struct RecordingViews : VaultViews {
  void ShowSuggestions(const Rect& box) override {
    suggestions = box;
    ++suggestionPaints;
  }
  void HideSuggestions() override { suggestions.reset(); }
  void ShowSaveBar(const SaveBarLayout& layout) override {
    saveBar = layout;
    ++saveBarShows;
  }
  void HideSaveBar() override { saveBar.reset(); }
  std::optional<Rect> suggestions;
  std::optional<SaveBarLayout> saveBar;
  int suggestionPaints = 0, saveBarShows = 0;
};

struct ScriptRun {
  TabId tab;
  std::u16string site;
  std::u16string script;
};

// Fails the one system call it is told to with the errno given.
class FailingFileSystem : public FileSystem {
 public:
  int OpenForWrite(const std::string& path, mode_t mode) override {
    if (error != 0 && failOpen) return errno = error, -1;
    return FileSystem::OpenForWrite(path, mode);
  }
  bool WriteAll(int fd, std::string_view data) override {
    if (error != 0 && !failOpen) return errno = error, false;
    return FileSystem::WriteAll(fd, data);
  }
  int error = 0;  // 0: everything works
  bool failOpen = false;
};

constexpr std::u16string_view kWrong = u"message|Cofre de Senhas|Senha mestra incorreta.|warning";
constexpr std::u16string_view kDamaged =
    u"message|Cofre de Senhas|O arquivo do cofre está danificado ou é de outra versão.|warning";
constexpr std::u16string_view kFirstSave = u"create|Primeiro salvamento: defina sua senha mestra do cofre:";
constexpr std::u16string_view kEnterSave = u"enter|Digite sua senha mestra para salvar no cofre:";
constexpr std::u16string_view kEnterFill = u"enter|Digite sua senha mestra para preencher o login:";
constexpr std::u16string_view kCreateManager =
    u"create|Defina uma senha mestra para criptografar seu cofre local:";
constexpr std::u16string_view kEnterManager =
    u"enter|Digite sua senha mestra para visualizar as senhas salvas:";
constexpr Rect kView = Rect::Sized(100, 50, 800, 600);
constexpr Rect kField = Rect::Sized(20, 30, 240, 24);
constexpr TabId kHiddenTab = 99;

std::u16string Question(std::u16string_view site, std::u16string_view user) {
  return u"Salvar login para " + std::u16string(site) + u"? Usuario: " + std::u16string(user);
}

std::u16string Fill(std::u16string_view user, std::u16string_view password) {
  return BuildFillScript({u"", std::u16string(user), std::u16string(password)});
}

struct Browser {
  explicit Browser(bool isPrivate = false, std::string file = "zelm_userdata/vault.bin")
      : path(folder.File(file)),
        vault(path, kFastIterations, fs),
        flows(vault, isPrivate,
              {.dialogs = dialogs,
               .runPageScript =
                   [this](TabId tab, std::u16string_view site, std::u16string_view script) {
                     runs.push_back({tab, std::u16string(site), std::u16string(script)});
                   },
               .views = views,
               .clock = [this] { return now; },
               .viewBox = [](TabId tab) -> std::optional<Rect> {
                 if (tab == kHiddenTab) return std::nullopt;
                 return kView;
               },
               .contentBox = [] { return kView; },
               .pointer = [this] { return pointer; },
               .keptNotice = [this](std::optional<std::u16string> notice) { notices.push_back(std::move(notice)); }}) {}

  // The logins a fresh process finds in the file with this password.
  std::vector<VaultEntry> FileLogins(std::u16string_view password = u"master") const {
    PasswordVault other(path, kFastIterations);
    EXPECT_TRUE(other.Unlock(password));
    return other.SnapshotLogins();
  }

  // A submitted login answered with `save`.
  void Submit(std::u16string_view site, std::u16string_view user, std::u16string_view password,
              bool save = true, TabId tab = 1) {
    flows.OfferToSave(tab, site, user, password);
    flows.AnswerSave(save);
  }

  // Unlocks through a first save of one login.
  void SaveFirst(std::u16string_view site, std::u16string_view user, std::u16string_view password) {
    dialogs.passwords.push_back(u"master");
    Submit(site, user, password);
    ASSERT_TRUE(vault.unlocked());
    dialogs.shown.clear();
  }

  TempFolder folder;
  std::string path;
  FailingFileSystem fs;
  PasswordVault vault;
  ScriptedDialogs dialogs;
  RecordingViews views;
  std::vector<ScriptRun> runs;
  SteadyNanos now = 5'000'000'000;
  std::optional<Point> pointer;  // in the window
  // What the window's notice line was told.
  std::vector<std::optional<std::u16string>> notices;
  VaultFlows flows;
};

using Shown = std::vector<std::u16string>;

// --- Saving -----------------------------------------------------------------------

TEST(VaultSaveLogin, TheBarAsksFirstThenAFirstSaveChoosesAMasterPasswordAndStores) {
  Browser b;
  b.flows.OfferToSave(1, u"HTTPS://Site.Example:8443", u"ana", u"pw1");
  ASSERT_TRUE(b.views.saveBar);
  EXPECT_EQ(b.views.saveBar->bar, (Rect::Sized(kView.left, kView.top + kView.Height() - save_login_bar::kHeight,
                                               kView.Width(), save_login_bar::kHeight)));
  EXPECT_EQ(b.flows.SaveQuestion(), Question(u"HTTPS://Site.Example:8443", u"ana"));
  EXPECT_TRUE(b.dialogs.shown.empty()) << "nothing modal until the user answers";
  b.dialogs.passwords.push_back(u"master");
  b.flows.AnswerSave(true);
  EXPECT_FALSE(b.views.saveBar);
  EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kFirstSave)}));
  const std::vector<VaultEntry> expected = {{u"https://site.example:8443", u"ana", u"pw1"}};
  EXPECT_EQ(b.FileLogins(), expected);
}

TEST(VaultSaveLogin, AnOpenVaultSavesWithoutAskingForThePasswordAndReplacesTheSameUser) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"old");
  b.Submit(u"https://a.b", u"ana", u"new");
  b.Submit(u"https://a.b", u"", u"anon");
  EXPECT_TRUE(b.dialogs.shown.empty());
  const std::vector<VaultEntry> expected = {{u"https://a.b", u"ana", u"new"},
                                            {u"https://a.b", u"", u"anon"}};
  EXPECT_EQ(b.FileLogins(), expected);
}

TEST(VaultSaveLogin, OneQuestionAtATimeAndAStoredLoginAsksNothing) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"pw");
  const std::string before = ReadText(b.path);
  b.flows.OfferToSave(1, u"https://a.b", u"ana", u"pw");
  EXPECT_FALSE(b.flows.SaveQuestionOpen()) << "identical site, user and password";
  EXPECT_EQ(ReadText(b.path), before);

  // A page submitting in a loop: the first question stays, every later
  // submit from any tab is dropped while it is open.
  b.views.saveBarShows = 0;
  for (int i = 0; i < 500; ++i) {
    b.flows.OfferToSave(1 + i % 3, u"https://a.b", u"flood" + std::u16string(1, u'a' + i % 26), u"x");
  }
  EXPECT_EQ(b.views.saveBarShows, 1);
  EXPECT_EQ(b.flows.SaveQuestion(), Question(u"https://a.b", u"flooda"));
  b.flows.AnswerSave(false);
  EXPECT_FALSE(b.views.saveBar);
  EXPECT_EQ(ReadText(b.path), before) << "declined";
  b.flows.OfferToSave(1, u"https://a.b", u"flooda", u"x");
  EXPECT_FALSE(b.flows.SaveQuestionOpen()) << "a declined login asks nothing again";
  b.flows.OfferToSave(2, u"https://a.b", u"ana", u"changed");
  EXPECT_TRUE(b.flows.SaveQuestionOpen()) << "a changed password asks again";
}

TEST(VaultSaveLogin, ALockedVaultWithAFileAsksInEnterModeAndAWrongPasswordStoresNothing) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  const std::string before = ReadText(b.path);
  b.vault.Lock();
  b.dialogs.passwords = {u"wrong", u"master"};
  b.Submit(u"https://c.d", u"bia", u"2");
  EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kEnterSave), std::u16string(kWrong)}));
  EXPECT_FALSE(b.vault.unlocked());
  EXPECT_EQ(ReadText(b.path), before);
  b.Submit(u"https://c.d", u"bia", u"2");
  EXPECT_EQ(b.FileLogins().size(), 2u);
}

TEST(VaultSaveLogin, DecliningOrCancellingStoresNothing) {
  const struct {
    const char* name;
    bool save;
    bool cancelPrompt;
    std::size_t shownCount;
  } cases[] = {
      {"no on the bar", false, false, 0},
      {"cancelled password", true, true, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Browser b;
    if (c.cancelPrompt) b.dialogs.passwords.push_back(std::nullopt);
    b.Submit(u"https://a.b", u"ana", u"pw", c.save);
    EXPECT_EQ(b.dialogs.shown.size(), c.shownCount);
    EXPECT_FALSE(b.views.saveBar);
    EXPECT_FALSE(b.vault.VaultFileExists());
    EXPECT_FALSE(b.vault.unlocked());
  }
}

TEST(VaultSaveLogin, NothingIsAskedForAnEmptyPasswordOrAPageWithoutAnOrigin) {
  for (const std::u16string origin : {u"https://a.b", u"null", u"", u"file://", u"a.b"}) {
    SCOPED_TRACE(std::string(origin.begin(), origin.end()));
    Browser b;
    b.flows.OfferToSave(1, origin, u"ana", origin == u"https://a.b" ? u"" : u"pw");
    EXPECT_FALSE(b.flows.SaveQuestionOpen());
    EXPECT_FALSE(b.views.saveBar);
  }
}

// --- Suggestions ------------------------------------------------------------------

TEST(VaultSuggestions, AnOpenVaultListsUserNamesAndSendsOnlyTheChosenLogin) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"p\"1\\");
  b.Submit(u"https://other.site", u"eve", u"secret");
  b.Submit(u"https://a.b", u"", u"tab\there\n");
  // However often a page reports focus, it gets nothing by it.
  for (int i = 0; i < 20; ++i) b.flows.OnLoginFieldFocused(7, u"HTTPS://A.B", kField);
  EXPECT_TRUE(b.runs.empty());
  ASSERT_TRUE(b.views.suggestions);
  EXPECT_EQ(*b.views.suggestions, PlaceSuggestions(kView, kField, 2));
  EXPECT_EQ(b.flows.Suggestions().Labels(), (Shown{u"ana", u"(sem usuario)"}));

  b.flows.ChooseSuggestion(1);
  ASSERT_EQ(b.runs.size(), 1u);
  EXPECT_EQ(b.runs[0].tab, 7u);
  EXPECT_EQ(b.runs[0].site, u"https://a.b");
  EXPECT_EQ(b.runs[0].script, u"window.__zelmFill && window.__zelmFill(\"\",\"tab\\u0009here\\u000a\");");
  EXPECT_FALSE(b.views.suggestions) << "closed by the choice";
  b.flows.ChooseSuggestion(0);
  EXPECT_EQ(b.runs.size(), 1u) << "a closed list sends nothing";
}

TEST(VaultSuggestions, TheKeyboardMovesChoosesAndClosesAndEnterAloneSendsNothing) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.Submit(u"https://a.b", u"bia", u"2");
  b.Submit(u"https://a.b", u"caio", u"3");
  struct Row {
    const char* name;
    std::vector<SuggestionKey> keys;
    std::optional<std::u16string> sent;
  };
  using K = SuggestionKey;
  const Row rows[] = {
      {"down twice, enter", {K::Down, K::Down, K::Enter}, Fill(u"bia", u"2")},
      {"up from nothing wraps to the last", {K::Up, K::Enter}, Fill(u"caio", u"3")},
      {"down past the end wraps to the first", {K::Down, K::Down, K::Down, K::Down, K::Enter}, Fill(u"ana", u"1")},
      {"enter with nothing selected only closes", {K::Enter}, std::nullopt},
      {"escape closes", {K::Down, K::Escape}, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    b.runs.clear();
    b.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
    for (SuggestionKey key : row.keys) EXPECT_TRUE(b.flows.OnSuggestionKey(key));
    EXPECT_FALSE(b.flows.SuggestionsOpen());
    ASSERT_EQ(b.runs.size(), row.sent ? 1u : 0u);
    if (row.sent) {
      EXPECT_EQ(b.runs[0].script, *row.sent);
    }
  }
  EXPECT_FALSE(b.flows.OnSuggestionKey(SuggestionKey::Enter)) << "without a list the page gets its keys";
}

TEST(VaultSuggestions, ThePageCannotHurryTheUserIntoAFillOrASave) {
  constexpr SteadyNanos kMs = 1'000'000;
  const auto press = [](SteadyNanos at) { return UserInput{InputKind::Press, at}; };
  const auto key = [](SteadyNanos at) { return UserInput{InputKind::Key, at}; };
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");

  // The key-jack: the first key focused the field, the next ones come at
  // once. They are the list's, and do nothing.
  b.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  const SteadyNanos shown = b.now;
  EXPECT_TRUE(b.flows.OnSuggestionKey(SuggestionKey::Down, key(shown + 80 * kMs)));
  EXPECT_TRUE(b.flows.OnSuggestionKey(SuggestionKey::Enter, key(shown + 160 * kMs)));
  // A double-click whose first half focused the field.
  b.flows.OnSuggestionPress(0, {InputKind::SecondPress, shown + 250 * kMs});
  b.flows.OnSuggestionPress(0, press(shown + 400 * kMs));
  EXPECT_TRUE(b.runs.empty());
  EXPECT_TRUE(b.flows.SuggestionsOpen());
  // A press the user makes once the list has been seen fills.
  b.flows.OnSuggestionPress(0, press(shown + 1'000 * kMs));
  ASSERT_EQ(b.runs.size(), 1u);
  EXPECT_EQ(b.runs[0].script, Fill(u"ana", u"1"));

  b.now += 2'000 * kMs;
  b.flows.OfferToSave(1, u"https://a.b", u"bia", u"2");
  b.flows.OnSaveBarPress(true, press(b.now + 300 * kMs));
  EXPECT_TRUE(b.flows.SaveQuestionOpen()) << "a press during the delay answers nothing";
  b.flows.OnSaveBarPress(true, press(b.now + 900 * kMs));
  EXPECT_FALSE(b.flows.SaveQuestionOpen());
  EXPECT_EQ(b.FileLogins().size(), 2u);
}

TEST(VaultSuggestions, TheListNeverOpensUnderThePointerNorForATinyField) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  const Rect field = Rect::Sized(20, 200, 240, 24);
  const Rect below = PlaceSuggestions(kView, field, 1);
  struct Row {
    const char* name;
    Rect field;
    std::optional<Point> pointer;
    bool shown;
    bool aboveTheField;
  };
  const Row rows[] = {
      {"a normal field, the pointer on it", field, Point{kView.left + 30, kView.top + 210}, true, false},
      {"the pointer where the list would go: above instead", field, Point{below.left + 5, below.top + 5}, true, true},
      {"the pointer just under the list", field, Point{below.left + 5, below.bottom + 4}, true, true},
      {"4 x 4 pixels", Rect::Sized(20, 30, 4, 4), std::nullopt, false, false},
      {"one character wide", Rect::Sized(20, 30, 10, 24), std::nullopt, false, false},
      {"less than a line high", Rect::Sized(20, 30, 240, 8), std::nullopt, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    b.flows.CloseSuggestions();
    b.pointer = row.pointer;
    b.flows.OnLoginFieldFocused(1, u"https://a.b", row.field);
    ASSERT_EQ(b.views.suggestions.has_value(), row.shown);
    if (row.shown) {
      EXPECT_EQ(b.views.suggestions->bottom <= kView.top + row.field.top, row.aboveTheField);
    }
  }
  // No room above the field and the pointer below it: no list at all.
  const Rect top = Rect::Sized(20, 0, 240, 24);
  const Rect under = PlaceSuggestions(kView, top, 1);
  b.pointer = Point{under.left + 10, under.top + 10};
  b.flows.OnLoginFieldFocused(1, u"https://a.b", top);
  EXPECT_FALSE(b.views.suggestions);
}

TEST(VaultSuggestions, ALockedVaultOffersToUnlockThenTheSitesLogins) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.vault.Lock();
  b.flows.OnLoginFieldFocused(3, u"https://a.b", kField);
  EXPECT_EQ(b.flows.Suggestions().Labels(), (Shown{u"Desbloquear cofre\u2026"}));
  EXPECT_TRUE(b.dialogs.shown.empty()) << "nothing asked before the choice";

  b.dialogs.passwords = {u"wrong", u"master"};
  b.flows.ChooseSuggestion(0);
  EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kEnterFill), std::u16string(kWrong)}));
  EXPECT_FALSE(b.flows.SuggestionsOpen());
  b.flows.OnLoginFieldFocused(3, u"https://a.b", kField);
  b.flows.OnSuggestionKey(SuggestionKey::Down);
  b.flows.OnSuggestionKey(SuggestionKey::Enter);
  EXPECT_TRUE(b.vault.unlocked());
  EXPECT_EQ(b.flows.Suggestions().Labels(), (Shown{u"ana"})) << "the site's logins follow the unlock";
  EXPECT_TRUE(b.runs.empty());
  b.flows.ChooseSuggestion(0);
  ASSERT_EQ(b.runs.size(), 1u);
  EXPECT_EQ(b.runs[0].script, Fill(u"ana", u"1"));
}

TEST(VaultSuggestions, NothingIsShownWithoutAVaultForAnotherSiteOrAHiddenView) {
  Browser fresh;
  fresh.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  EXPECT_FALSE(fresh.views.suggestions) << "no vault file: nothing to unlock";

  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  const struct {
    const char* name;
    TabId tab;
    std::u16string origin;
    Rect field;
  } rows[] = {
      {"look-alike site", 1, u"https://a.b.evil", kField},
      {"other scheme", 1, u"http://a.b", kField},
      {"other port", 1, u"https://a.b:444", kField},
      {"no origin", 1, u"null", kField},
      {"view not shown", kHiddenTab, u"https://a.b", kField},
      {"field outside the view", 1, u"https://a.b", Rect::Sized(900, 30, 240, 24)},
      {"empty field", 1, u"https://a.b", Rect::Sized(20, 30, 0, 24)},
  };
  for (const auto& row : rows) {
    b.flows.OnLoginFieldFocused(row.tab, row.origin, row.field);
    EXPECT_FALSE(b.views.suggestions) << row.name;
  }
  EXPECT_TRUE(b.runs.empty());
}

TEST(VaultSuggestions, ALoginChangedAfterTheListWasShownIsNotSent) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.Submit(u"https://a.b", u"bia", u"2");
  b.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  ASSERT_TRUE(b.vault.RemoveLogins(u"https://a.b", u"ana"));
  b.flows.ChooseSuggestion(0);  // the row said "ana"; "bia" is first now
  EXPECT_TRUE(b.runs.empty());
}

// --- Locking ----------------------------------------------------------------------

TEST(VaultLock, FifteenMinutesWithoutUseOrAScreenLockLockTheVault) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.now += kVaultIdleLockNanos - 1;
  b.flows.OnTimer();
  EXPECT_TRUE(b.vault.unlocked());
  b.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  b.flows.ChooseSuggestion(0);  // a fill is use
  b.now += kVaultIdleLockNanos - 1;
  b.flows.OnTimer();
  EXPECT_TRUE(b.vault.unlocked());
  b.now += 1;
  b.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  b.flows.OnTimer();
  EXPECT_FALSE(b.vault.unlocked());
  EXPECT_TRUE(b.vault.SnapshotLogins().empty());
  EXPECT_FALSE(b.views.suggestions) << "the list of a locked vault goes too";

  b.dialogs.passwords = {u"master"};
  b.flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  b.flows.ChooseSuggestion(0);
  ASSERT_TRUE(b.vault.unlocked());
  b.flows.LockNow();
  EXPECT_FALSE(b.vault.unlocked());
}

// --- The manager ------------------------------------------------------------------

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

TEST(VaultManager, ALockedVaultIsUnlockedByTheManager) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.vault.Lock();
  b.dialogs.passwords = {u"wrong", u"master"};
  b.flows.OpenVaultManager();
  EXPECT_FALSE(b.vault.unlocked());
  b.flows.OpenVaultManager();
  EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kEnterManager), std::u16string(kWrong),
                                    std::u16string(kEnterManager), u"manager|1"}));
}

// --- Files that cannot be used, disks that cannot be written ----------------------

// One fixture per reason the file is refused: each gives its message, and
// a later save leaves the file exactly as it was.
TEST(VaultDamagedFile, EachReasonIsNamedAndTheFileIsNeverOverwritten) {
  Browser source;
  source.SaveFirst(u"https://a.b", u"ana", u"1");
  const std::string good = ReadText(source.path);
  auto withU32 = [&good](std::size_t at, std::uint32_t value) {
    std::string bytes = good;
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::u16string_view message;
  } rows[] = {
      {"other magic", "ZELMVLT2" + good.substr(8), kDamaged},
      {"cut inside the header", good.substr(0, 59), kDamaged},
      {"empty", "", kDamaged},
      {"newer version", withU32(8, 2), kDamaged},
      {"iterations below the floor", withU32(12, kMinVaultIterations - 1), kDamaged},
      {"iterations above the ceiling", withU32(12, kMaxVaultIterations + 1), kDamaged},
      {"damaged ciphertext", good.substr(0, good.size() - 1) + char(good.back() ^ 1), kWrong},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Browser b;
    ASSERT_EQ(::mkdir(ParentFolder(b.path).c_str(), 0700), 0);
    WriteText(b.path, row.bytes);
    b.dialogs.passwords = {u"master"};
    b.Submit(u"https://c.d", u"bia", u"2");
    EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kEnterSave), std::u16string(row.message)}));
    b.dialogs.shown.clear();
    b.dialogs.passwords = {u"master"};
    b.flows.OpenVaultManager();
    EXPECT_EQ(b.dialogs.shown, (Shown{std::u16string(kEnterManager), std::u16string(row.message)}));
    EXPECT_EQ(ReadText(b.path), row.bytes);
  }
}

TEST(VaultDamagedFile, AFileDamagedWhileTheVaultIsOpenIsKeptAndTheLoginWaitsInMemory) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  WriteText(b.path, "not a vault at all");
  b.Submit(u"https://c.d", u"bia", u"2");
  ASSERT_EQ(b.dialogs.shown.size(), 1u);
  EXPECT_NE(b.dialogs.shown[0].find(u"danificado ou é de outra versão. Ele foi mantido como está."),
            std::u16string::npos);
  EXPECT_EQ(ReadText(b.path), "not a vault at all");
  EXPECT_TRUE(b.vault.HasUnsavedChanges());
  {
    test::LogLines log;
    b.flows.LockNow();
    EXPECT_EQ(log.lines, std::vector<std::string>{"zelm: cannot save the vault " + b.path +
                                                  " on locking: a damaged file is in its place and was kept"});
  }
  EXPECT_EQ(ReadText(b.path), "not a vault at all");

  ASSERT_EQ(::unlink(b.path.c_str()), 0);  // the user moved the damaged file away
  b.flows.SaveBeforeExit();
  EXPECT_EQ(b.FileLogins().size(), 2u);
}

TEST(VaultWriteFailure, TheReasonIsNamedTheFileKeptAndTheLoginSavedOnceTheDiskWorks) {
  const struct {
    const char* name;
    int error;
    bool failOpen;
    std::u16string_view cause;
  } rows[] = {
      {"read-only", EROFS, true, u"o disco ou a pasta de dados é somente leitura."},
      {"disk full", ENOSPC, false, u"o disco está cheio."},
      {"quota", EDQUOT, false, u"o disco está cheio."},
      {"permission", EACCES, true, u"sem permissão para gravar na pasta de dados."},
      {"anything else", EIO, false, u"erro do sistema 5."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Browser b;
    b.SaveFirst(u"https://a.b", u"ana", u"1");
    const std::string before = ReadText(b.path);
    b.fs.error = row.error;
    b.fs.failOpen = row.failOpen;
    b.Submit(u"https://c.d", u"bia", u"2");
    ASSERT_EQ(b.dialogs.shown.size(), 1u);
    EXPECT_EQ(b.dialogs.shown[0], u"message|Cofre de Senhas|Não foi possível salvar o cofre: " +
                                      std::u16string(row.cause) +
                                      u" O login continua guardado na memória e será gravado na próxima vez "
                                      u"que o cofre for salvo.|warning");
    EXPECT_EQ(ReadText(b.path), before);
    struct stat st {};
    EXPECT_NE(::stat((b.path + ".tmp").c_str(), &st), 0) << "no partial file left";

    // Locked meanwhile (idle or screen lock): the unsaved login survives,
    // and the next save that works writes it. Nobody is there to be shown
    // the lock's own failed save, so it goes to the log.
    {
      test::LogLines log;
      b.flows.LockNow();
      EXPECT_EQ(log.lines, std::vector<std::string>{"zelm: cannot save the vault " + b.path +
                                                    " on locking: " + std::strerror(row.error)});
      EXPECT_EQ(b.dialogs.shown.size(), 1u) << "nothing more is shown";
    }
    b.fs.error = 0;
    b.dialogs.passwords = {u"master"};
    b.Submit(u"https://e.f", u"caio", u"3");
    const std::vector<VaultEntry> expected = {
        {u"https://a.b", u"ana", u"1"}, {u"https://c.d", u"bia", u"2"}, {u"https://e.f", u"caio", u"3"}};
    EXPECT_EQ(b.FileLogins(), expected);
  }
}

// The last try at exit may run with the display already gone: it says its
// failure in the log and leaves the window alone.
TEST(VaultWriteFailure, TheUnattendedSaveAtExitOnlyLogs) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.fs.error = ENOSPC;
  b.Submit(u"https://c.d", u"bia", u"2");
  ASSERT_FALSE(b.notices.empty());
  ASSERT_TRUE(b.notices.back().has_value()) << "the window says the login lives in memory only";
  b.notices.clear();
  b.dialogs.shown.clear();
  test::LogLines log;
  b.flows.SaveUnattended();
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"zelm: cannot save the vault " + b.path + " at exit: " + std::strerror(ENOSPC)});
  EXPECT_TRUE(b.notices.empty());
  EXPECT_TRUE(b.dialogs.shown.empty());
}

TEST(VaultWriteFailure, TheSameLoginSubmittedAgainIsTheNextSaveWithoutAQuestion) {
  Browser b;
  b.SaveFirst(u"https://a.b", u"ana", u"1");
  b.fs.error = ENOSPC;
  b.Submit(u"https://c.d", u"bia", u"2");
  b.dialogs.shown.clear();

  b.flows.OfferToSave(1, u"https://c.d", u"bia", u"2");
  EXPECT_FALSE(b.flows.SaveQuestionOpen());
  ASSERT_EQ(b.dialogs.shown.size(), 1u) << "the disk is still full";
  EXPECT_NE(b.dialogs.shown[0].find(u"o disco está cheio."), std::u16string::npos);

  b.fs.error = 0;
  b.dialogs.shown.clear();
  b.flows.OfferToSave(1, u"https://c.d", u"bia", u"2");
  EXPECT_FALSE(b.flows.SaveQuestionOpen());
  EXPECT_TRUE(b.dialogs.shown.empty());
  EXPECT_EQ(b.FileLogins(), (std::vector<VaultEntry>{{u"https://a.b", u"ana", u"1"}, {u"https://c.d", u"bia", u"2"}}));

  // Each save seals under a new nonce, so an unchanged file was not written.
  const std::string saved = ReadText(b.path);
  b.flows.OfferToSave(1, u"https://c.d", u"bia", u"2");
  EXPECT_EQ(ReadText(b.path), saved) << "nothing left to write";
}

TEST(VaultWriteFailure, AFirstVaultOnAFullDiskKeepsTheLoginUntilExitAndSaysWhenItIsLost) {
  Browser b;
  b.fs.error = ENOSPC;
  b.dialogs.passwords = {u"master"};
  b.Submit(u"https://a.b", u"ana", u"1");
  EXPECT_TRUE(b.vault.unlocked());
  EXPECT_FALSE(::access(b.path.c_str(), F_OK) == 0);
  ASSERT_EQ(b.dialogs.shown.size(), 2u);
  EXPECT_NE(b.dialogs.shown[1].find(u"o disco está cheio."), std::u16string::npos);

  b.dialogs.shown.clear();
  b.flows.SaveBeforeExit();
  ASSERT_EQ(b.dialogs.shown.size(), 1u);
  EXPECT_NE(b.dialogs.shown[0].find(u"se perdem ao fechar: o disco está cheio."), std::u16string::npos);

  b.fs.error = 0;
  b.flows.SaveBeforeExit();
  EXPECT_EQ(b.FileLogins(), (std::vector<VaultEntry>{{u"https://a.b", u"ana", u"1"}}));
}

// --- Private windows --------------------------------------------------------------

TEST(VaultFlowsPrivate, APrivateWindowNeverTouchesTheVault) {
  Browser normal;
  normal.SaveFirst(u"https://a.b", u"ana", u"1");
  const std::string before = ReadText(normal.path);

  ScriptedDialogs dialogs;
  RecordingViews views;
  int runs = 0;
  VaultFlows flows(normal.vault, true,
                   {.dialogs = dialogs,
                    .runPageScript = [&runs](TabId, std::u16string_view, std::u16string_view) { ++runs; },
                    .views = views,
                    .clock = [] { return SteadyNanos{0}; },
                    .viewBox = [](TabId) -> std::optional<Rect> { return kView; },
                    .contentBox = [] { return kView; }});
  flows.OfferToSave(1, u"https://a.b", u"ana", u"changed");
  flows.AnswerSave(true);
  flows.OnLoginFieldFocused(1, u"https://a.b", kField);
  flows.ChooseSuggestion(0);
  flows.OpenVaultManager();
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_FALSE(views.saveBar);
  EXPECT_FALSE(views.suggestions);
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(ReadText(normal.path), before);
  EXPECT_EQ(normal.vault.SnapshotLogins()[0].password, u"1");
}

}  // namespace
}  // namespace zelm
