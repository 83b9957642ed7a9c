// A whole browser over the fake engine and stand-ins for the front end:
// the command bar's submission, the settings popup's apply callback and
// the vault flows as the web content host's callbacks run them.
#include "app/browser_app.h"

#include <gtest/gtest.h>

#include "app/address_resolution.h"
#include "app_test_support.h"
#include "fake_web_engine.h"
#include "model/session_file.h"
#include "session_test_support.h"
#include "web/page_message.h"
#include "web/page_scripts.h"
#include "ui_recording_canvas.h"

#include <algorithm>
#include <filesystem>

namespace zelm {
namespace {

using apptest::FakeCommandBarView;
using apptest::FakeDialogs;
using apptest::FakeSettingsPopupView;
using apptest::FakeShellWindow;

// What the vault asks the window to show, last call winning.
struct RecordingVaultViews : VaultViews {
  void ShowSuggestions(const Rect& box) override { suggestions = box; }
  void HideSuggestions() override { suggestions.reset(); }
  void ShowSaveBar(const SaveBarLayout& layout) override { saveBar = layout; }
  void HideSaveBar() override { saveBar.reset(); }
  std::optional<Rect> suggestions;
  std::optional<SaveBarLayout> saveBar;
};

class BrowserAppTest : public ::testing::Test {
 protected:
  // With `sessionText`, the browser starts from that session.json.
  explicit BrowserAppTest(std::string_view commandLine = "", const std::string& sessionText = "")
      : paths(WithSession(DeriveDataPaths(folder.Path()), sessionText)),
        app(ParseLaunchOptions(commandLine, folder.Path()), paths,
            {engine, window, nullptr, [this] { return now; }, [this] { return Sample(); }, dialogs, commandBar,
             settingsView}) {
    app.Start();
  }

  static DataPaths WithSession(DataPaths paths, const std::string& text) {
    if (text.empty()) return paths;
    std::filesystem::create_directories(std::filesystem::path(paths.sessionPath).parent_path());
    std::FILE* file = std::fopen(paths.sessionPath.c_str(), "w");
    std::fputs(text.c_str(), file);
    std::fclose(file);
    return paths;
  }

  MemoryStats Sample() {
    MemoryStats stats;
    stats.totalPrivateMB = 100.0 + samples;
    stats.totalWorkingSetMB = 200.0;
    stats.webViewProcessCount = static_cast<std::uint32_t>(++samples);
    return stats;
  }

  void CompleteWebViews() {
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
  }

  // Types into the command bar and presses Enter.
  void Submit(bool newTab, const std::u16string& text) {
    app.OpenCommandBar(newTab);
    app.GetCommandBar().OnEnter(text);
    CompleteWebViews();
  }

  TabId ShownTab() { return *app.Model().ActiveSpace()->activeTabId; }

  test::TempFolder folder;
  DataPaths paths;
  fake::FakeEngine engine;
  FakeShellWindow window;
  FakeDialogs dialogs;
  FakeCommandBarView commandBar;
  FakeSettingsPopupView settingsView;
  SteadyNanos now = 1'000'000'000'000;
  int samples = 0;
  BrowserApp app;
};

TEST_F(BrowserAppTest, CommandBarOpensWithTheShownAddressAndNavigatesThatTab) {
  Submit(true, u"docs.example/start");
  const TabId tab = ShownTab();
  EXPECT_EQ(app.Model().FindTab(tab)->url, u"https://docs.example/start");
  ASSERT_EQ(engine.views.size(), 1u);

  app.OpenCommandBar(false);
  EXPECT_EQ(commandBar.text, u"https://docs.example/start");
  app.GetCommandBar().OnEnter(u"news.example");
  EXPECT_EQ(ShownTab(), tab);
  EXPECT_EQ(engine.views.size(), 1u) << "the same web view navigates";
  EXPECT_EQ(engine.views[0]->navigations.back(), u"https://news.example");
  EXPECT_EQ(app.Model().FindTab(tab)->title, u"news.example");
}

TEST_F(BrowserAppTest, CommandBarFollowsTheLayoutAndTheTheme) {
  app.OpenCommandBar(true);
  window.client = {0, 0, 1000, 700};
  app.GetShell().UpdateLayout();
  EXPECT_EQ(commandBar.placements.back(), PlaceCommandBar({244, 0, 1000, 700}));
  app.ApplyTheme(Theme::Dark);
  EXPECT_TRUE(commandBar.palettes.back().isDark);
  EXPECT_TRUE(app.GetSettingsPopup().palette.isDark);
  app.GetCommandBar().OnEscape();
  EXPECT_GT(window.focusRequests, 0) << "the main window gets the focus back";
}

TEST_F(BrowserAppTest, ApplySettingsCarriesEachChangeAndReportsUltraLightMode) {
  AppSettings next = app.Settings();
  next.ultraLightMode = false;
  app.ApplySettings(next);
  EXPECT_EQ(app.GetNotices().Status(), u"Modo Ultraleve: OFF (sem otimizacoes de pagina)");
  // The mode reaches the pages made from then on: the clean-up script is
  // what it adds to each.
  const auto hasCleanup = [this] {
    const auto& scripts = engine.views.back()->documentScripts;
    return std::any_of(scripts.begin(), scripts.end(),
                       [](const fake::DocumentScript& script) { return script.text == kCleanupScript; });
  };
  Submit(true, u"https://plain.example");
  EXPECT_FALSE(hasCleanup());

  next.ultraLightMode = true;
  app.ApplySettings(next);
  EXPECT_EQ(app.GetNotices().Status(), u"Modo Ultraleve: ON");
  Submit(true, u"https://light.example");
  EXPECT_TRUE(hasCleanup());

  app.ShowStatus(u"unchanged");
  next.adblockEnabled = false;
  next.theme = Theme::Dark;
  next.tabBarPosition = TabBarPosition::Bottom;
  app.ApplySettings(next);
  EXPECT_EQ(app.GetNotices().Status(), u"unchanged") << "only an ultra-light change reports";
  EXPECT_FALSE(app.Host().Blocker().enabled);
  EXPECT_TRUE(app.Palette().isDark);
  EXPECT_EQ(app.GetShell().ComputeContentRect(), (Rect{0, 0, 1280, 760 - 42}));

  app.OnSaveTimer();
  app.WaitForSessionWrites();
  BrowserState saved;
  AppSettings savedSettings;
  ASSERT_TRUE(LoadSession(paths.sessionPath, saved, savedSettings, now));
  EXPECT_EQ(savedSettings.theme, Theme::Dark);
  EXPECT_FALSE(savedSettings.adblockEnabled);
  EXPECT_EQ(savedSettings.tabBarPosition, TabBarPosition::Bottom);
}

TEST_F(BrowserAppTest, ShowingTheSidebarFromThePopupEndsThePeek) {
  AppSettings next = app.Settings();
  next.sidebarVisible = false;
  app.ApplySettings(next);
  app.GetShell().State().peeking = true;
  next.sidebarVisible = true;
  app.ApplySettings(next);
  EXPECT_FALSE(app.GetShell().State().peeking);
}

TEST_F(BrowserAppTest, SettingsPopupGetsAWorkingCopyAndFreshStatisticsWhileOpen) {
  const int repaints = settingsView.repaints;
  app.OnStatsTimer();
  EXPECT_EQ(settingsView.repaints, repaints) << "closed: nothing to repaint";
  app.Settings().lightSleepSeconds = 600;  // e.g. loaded from the session
  app.OpenSettingsModal();
  SettingsPopup& popup = app.GetSettingsPopup();
  ASSERT_TRUE(popup.open);
  EXPECT_EQ(popup.settings.lightSleepSeconds, 600);
  EXPECT_EQ(popup.stats.webViewProcessCount, 2u);

  app.OnStatsTimer();
  EXPECT_EQ(popup.stats.webViewProcessCount, 3u);
  EXPECT_EQ(settingsView.repaints, repaints + 1);

  ApplyPopupControl(popup.settings, kPopupLightSleepDelay);
  popup.apply(popup.settings);
  EXPECT_EQ(app.Settings().lightSleepSeconds, 60);

  CloseSettingsPopup(popup);
  app.OnStatsTimer();
  EXPECT_EQ(settingsView.repaints, repaints + 1) << "closed again: nothing repaints";
}

TEST_F(BrowserAppTest, ASettingsWindowThatCannotBeMadeDropsTheCallback) {
  settingsView.creatable = false;
  app.OpenSettingsModal();
  EXPECT_FALSE(app.GetSettingsPopup().open);
  EXPECT_FALSE(app.GetSettingsPopup().apply);
}

TEST_F(BrowserAppTest, LoginsSubmittedByAPageAreSavedAndOfferedBackOnlyWhenChosen) {
  RecordingVaultViews views;
  app.AttachVaultViews(views);
  Submit(true, u"https://login.example/login");
  const TabId tab = ShownTab();
  app.Host().onLoginSubmitted(tab, u"https://login.example", u"ana", u"s3cret");
  ASSERT_TRUE(views.saveBar);
  const Rect content = app.GetShell().ComputeContentRect();
  EXPECT_EQ(views.saveBar->bar, (Rect::Sized(content.left, content.bottom - save_login_bar::kHeight, content.Width(),
                                             save_login_bar::kHeight)))
      << "across the bottom of the content";
  EXPECT_EQ(app.Flows().SaveQuestion(), u"Salvar login para https://login.example? Usuario: ana");
  EXPECT_TRUE(dialogs.prompts.empty()) << "nothing modal before the answer";
  dialogs.passwords = {u"master"};
  app.Flows().AnswerSave(true);
  EXPECT_FALSE(views.saveBar);
  EXPECT_EQ(dialogs.prompts, (std::vector<std::u16string>{u"Primeiro salvamento: defina sua senha mestra do cofre:"}));
  PasswordVault reopened(paths.vaultPath);
  ASSERT_TRUE(reopened.Unlock(u"master"));
  EXPECT_EQ(reopened.SnapshotLogins(), (std::vector<VaultEntry>{{u"https://login.example", u"ana", u"s3cret"}}));

  // The list hangs under the field, in window pixels: the web view's
  // place plus the field's box in it.
  const Rect view = *app.Host().ShownBoundsOf(tab);
  app.Host().onAutofillRequest(tab, u"https://login.example", Rect::Sized(30, 40, 250, 24));
  ASSERT_TRUE(views.suggestions);
  EXPECT_EQ(*views.suggestions, (Rect::Sized(view.left + 30, view.top + 66, 250, autofill_popup::kRowHeight + 2)));
  const auto& scripts = engine.views[0]->executedScripts;
  EXPECT_TRUE(scripts.empty()) << "the page gets nothing before the choice";
  app.Flows().ChooseSuggestion(0);
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].world, ScriptWorld::Isolated);
  EXPECT_NE(scripts[0].text.find(u"location.origin === \"https://login.example\""), std::u16string::npos);
  EXPECT_NE(scripts[0].text.find(u"__zelmFill(\"ana\",\"s3cret\")"), std::u16string::npos);

  app.Host().onAutofillRequest(tab, u"https://other.example", Rect::Sized(30, 40, 250, 24));
  EXPECT_FALSE(views.suggestions) << "another site gets no list";
  app.Host().onLoginSubmitted(tab, u"https://login.example", u"ana", u"s3cret");
  EXPECT_FALSE(views.saveBar) << "the same login again asks nothing";
}

TEST_F(BrowserAppTest, TheVaultLocksItselfAfterFifteenIdleMinutes) {
  dialogs.passwords = {u"master"};
  app.OnKey(ShortcutKey::K, {true, true, false});
  ASSERT_TRUE(app.Vault().unlocked());
  now += kVaultIdleLockNanos - 1;
  app.OnLifecycleTimer();
  EXPECT_TRUE(app.Vault().unlocked());
  now += 1;
  app.OnLifecycleTimer();
  EXPECT_FALSE(app.Vault().unlocked());
}

// As a user would: the name typed into the command bar and Enter lock an
// open vault; a login field then offers to unlock it instead of logins.
TEST_F(BrowserAppTest, BloquearCofreInTheCommandBarLocksTheVault) {
  RecordingVaultViews views;
  app.AttachVaultViews(views);
  Submit(true, u"https://login.example/login");
  const TabId tab = ShownTab();
  dialogs.passwords = {u"master"};
  app.Host().onLoginSubmitted(tab, u"https://login.example", u"ana", u"s3cret");
  app.Flows().AnswerSave(true);
  ASSERT_TRUE(app.Vault().unlocked());
  const Rect field = Rect::Sized(30, 40, 250, 24);
  app.Host().onAutofillRequest(tab, u"https://login.example", field);
  EXPECT_EQ(app.Flows().Suggestions().Labels(), std::vector<std::u16string>{u"ana"});
  const std::size_t tabs = app.Model().ActiveSpace()->tabs.size();

  app.OpenCommandBar(true);
  app.GetCommandBar().OnTextEdited(u"bloquear cofre");
  ASSERT_FALSE(commandBar.matches.empty());
  EXPECT_EQ(commandBar.matches[commandBar.selected].title, u"Bloquear cofre");
  app.GetCommandBar().OnEnter(u"bloquear cofre");

  EXPECT_FALSE(app.Vault().unlocked());
  EXPECT_FALSE(views.suggestions) << "the open list goes with the lock";
  EXPECT_EQ(app.Model().ActiveSpace()->tabs.size(), tabs) << "no search was opened";
  EXPECT_EQ(app.GetNotices().Status().value_or(u""), u"Cofre bloqueado.");
  app.Host().onAutofillRequest(tab, u"https://login.example", field);
  EXPECT_EQ(app.Flows().Suggestions().Labels(), std::vector<std::u16string>{u"Desbloquear cofre\u2026"});
}

TEST_F(BrowserAppTest, VaultShortcutAsksForThePasswordBeforeTheManager) {
  dialogs.passwords = {u"master"};
  app.OnKey(ShortcutKey::K, {true, true, false});
  ASSERT_EQ(dialogs.prompts.size(), 1u);
  EXPECT_EQ(dialogs.prompts[0], u"Defina uma senha mestra para criptografar seu cofre local:");
  EXPECT_EQ(dialogs.managerOpenings, 1);
}

TEST_F(BrowserAppTest, ThemeShortcutSwitchesEverythingButSavesNothing) {
  const std::string before = sessiontest::ReadText(paths.sessionPath);
  app.OnKey(ShortcutKey::D, {true, true, false});
  EXPECT_EQ(app.Settings().theme, Theme::Dark);
  EXPECT_TRUE(app.GetSettingsPopup().palette.isDark);
  app.OnKey(ShortcutKey::D, {true, true, false});
  EXPECT_EQ(app.Settings().theme, Theme::Light);
  EXPECT_EQ(sessiontest::ReadText(paths.sessionPath), before);
}

TEST_F(BrowserAppTest, ANewWindowBecomesASavedTabAndAPageClosingItselfIsForgotten) {
  Submit(true, u"https://site.example/");
  const TabId opener = ShownTab();
  fake::FakeView* popup = engine.views.back()->FireNewWindow(u"https://site.example/popup", false);
  ASSERT_NE(popup, nullptr);
  const TabId added = ShownTab();
  ASSERT_NE(added, opener);
  EXPECT_GT(window.invalidations, 0);

  app.OnSaveTimer();
  app.WaitForSessionWrites();
  BrowserState saved;
  AppSettings savedSettings;
  ASSERT_TRUE(LoadSession(paths.sessionPath, saved, savedSettings, now));
  const auto urlsOf = [](const BrowserState& state) {
    std::vector<std::u16string> urls;
    for (const Tab& tab : state.ActiveSpace()->tabs) urls.push_back(tab.url);
    return urls;
  };
  const std::vector<std::u16string> urls = urlsOf(saved);
  const auto at = std::find(urls.begin(), urls.end(), u"https://site.example/popup");
  ASSERT_NE(at, urls.end());
  ASSERT_NE(at, urls.begin());
  EXPECT_EQ(*(at - 1), u"https://site.example/") << "saved right after its opener";

  popup->pageEvents.closeRequested();
  EXPECT_EQ(app.Model().FindTab(added), nullptr);
  EXPECT_EQ(ShownTab(), opener);
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  ASSERT_TRUE(LoadSession(paths.sessionPath, saved, savedSettings, now));
  const std::vector<std::u16string> after = urlsOf(saved);
  EXPECT_EQ(std::count(after.begin(), after.end(), u"https://site.example/popup"), 0);
}

TEST_F(BrowserAppTest, APagesOwnPrintAsksTheUserAsCtrlPDoesForTheShownTabAndQuietsAPageThatKeepsAsking) {
  Submit(true, u"https://behind.example/");
  fake::FakeView& behind = *engine.views.back();
  Submit(true, u"https://site.example/");
  fake::FakeView& page = *engine.views.back();
  const auto asked = [&] { return dialogs.printSuggestions.size(); };
  constexpr SteadyNanos kSecond = 1'000'000'000;

  // A page behind another tab prints nothing and opens no dialog.
  behind.pageEvents.printRequested();
  EXPECT_EQ(asked(), 0u);

  // The shown page asks: the print dialog decides, and what it chose is
  // what the page prints; nothing is printed before the user chose.
  const std::string chosen = folder.Path() + "/escolhido.pdf";
  dialogs.printAnswer = PrintJob{chosen, nullptr};
  // A second request while the dialog is open opens no second dialog.
  dialogs.whilePrintAsked = [&] {
    EXPECT_TRUE(page.pdfs.empty());
    page.pageEvents.printRequested();
  };
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 1u);
  ASSERT_EQ(page.pdfs.size(), 1u);
  EXPECT_EQ(std::filesystem::path(page.pdfs[0].path).parent_path(), folder.Path());
  EXPECT_TRUE(behind.pdfs.empty());

  // Cancelled: the page is not heard for 2 s, then 4 s after the next
  // cancel; Ctrl+P is the user's and always asks.
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 2u);
  now += kSecond;
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 2u) << "one second after a cancel";
  app.OnKey(ShortcutKey::P, {true, false, false});
  EXPECT_EQ(asked(), 3u);
  now += kSecond;
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 4u) << "two seconds after the first cancel";
  now += 3 * kSecond;
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 4u) << "three seconds after the second cancel";
  now += kSecond;
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 5u) << "four seconds after the second cancel";
  // A print made ends the quiet: the next cancel again waits 2 s only.
  dialogs.printAnswer = PrintJob{chosen, nullptr};
  now += 8 * kSecond;
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 6u);
  page.pageEvents.printRequested();  // cancelled
  now += 2 * kSecond;
  page.pageEvents.printRequested();
  EXPECT_EQ(asked(), 8u);
  EXPECT_EQ(page.pdfs.size(), 2u) << "only what the user chose was printed";
}

TEST_F(BrowserAppTest, TheCrashCardIsPaintedOverTheDeadPageAndItsButtonReloadsIt) {
  Submit(true, u"https://site.example/");
  fake::FakeView& page = *engine.views.back();
  page.pageEvents.renderProcessGone();

  uitest::RecordingCanvas canvas;
  app.Paint(canvas, 1280, 760);
  EXPECT_NE(canvas.Text(u"Esta p\u00E1gina parou de funcionar"), nullptr);
  const HitRegions& regions = app.GetShell().State().hitRegions;
  const auto button = std::find_if(regions.begin(), regions.end(),
                                   [](const HitRegion& r) { return r.kind == HitKind::HitReloadCrashed; });
  ASSERT_NE(button, regions.end());
  EXPECT_EQ(button->id, ShownTab());
  app.GetShell().OnLeftPress({static_cast<std::int32_t>((button->box.left + button->box.right) / 2),
                              static_cast<std::int32_t>((button->box.top + button->box.bottom) / 2)},
                             {});
  EXPECT_EQ(page.reloads, 1);
  EXPECT_EQ(page.visible, true);

  canvas.calls.clear();
  app.Paint(canvas, 1280, 760);
  EXPECT_EQ(canvas.Text(u"Esta p\u00E1gina parou de funcionar"), nullptr) << "the page is back";
}

TEST_F(BrowserAppTest, APagesScriptDialogIsAskedInPortugueseThroughTheWindowsDialogs) {
  Submit(true, u"https://site.example/");
  dialogs.acceptPage = false;
  const ScriptDialogAnswer answer = engine.views.back()->pageEvents.scriptDialog(
      {ScriptDialogKind::Confirm, u"https://site.example/", u"Continuar?", u""});
  EXPECT_FALSE(answer.accepted);
  ASSERT_EQ(dialogs.pageDialogs.size(), 1u);
  EXPECT_EQ(dialogs.pageDialogs[0].caption, u"site.example diz");
  EXPECT_EQ(dialogs.pageDialogs[0].rejectLabel, u"Cancelar");
}

TEST_F(BrowserAppTest, CtrlWAsksThePageAndClosesTheTabWhenThePageAgrees) {
  Submit(true, u"https://form.example/");
  const TabId tab = ShownTab();
  fake::FakeView& page = *engine.views.back();
  app.OnKey(ShortcutKey::W, {true, false, false});
  EXPECT_EQ(page.closeRequests, 1);
  ASSERT_NE(app.Model().FindTab(tab), nullptr);
  page.pageEvents.closeRequested();
  EXPECT_EQ(app.Model().FindTab(tab), nullptr);
  EXPECT_TRUE(page.closed);
}

class RestartedBrowserAppTest : public BrowserAppTest {
 protected:
  RestartedBrowserAppTest()
      : BrowserAppTest("", R"({"version": 1, "activeSpaceIndex": 1, "spaces": [
          {"name": "A", "activeTabIndex": 0, "folders": [], "tabs": [
            {"title": "a", "url": "https://a.example/", "pinned": false, "folderIndex": -1}]},
          {"name": "B", "activeTabIndex": 1, "folders": [], "tabs": [
            {"title": "b1", "url": "https://b1.example/", "pinned": false, "folderIndex": -1},
            {"title": "b2", "url": "https://b2.example/", "pinned": false, "folderIndex": -1}]}]})") {}
};

TEST_F(RestartedBrowserAppTest, TheShownTabOfTheActiveSpaceLoadsAtTheStartAndNoOtherDoes) {
  CompleteWebViews();
  const Space& active = *app.Model().ActiveSpace();
  ASSERT_EQ(active.name, u"B");
  ASSERT_TRUE(active.activeTabId.has_value());
  const Tab& shown = *app.Model().FindTab(*active.activeTabId);
  EXPECT_EQ(shown.title, u"b2");
  EXPECT_TRUE(shown.visible);
  ASSERT_EQ(engine.views.size(), 1u) << "one page, for the shown tab";
  EXPECT_EQ(engine.views[0]->navigations, (std::vector<std::u16string>{u"https://b2.example/"}));
  for (const Space& space : app.Model().spaces) {
    for (const Tab& tab : space.tabs) {
      if (tab.id != shown.id) {
        EXPECT_EQ(tab.state, TabState::Unloaded) << std::string(tab.title.begin(), tab.title.end());
      }
    }
  }
}

class PrivateBrowserAppTest : public BrowserAppTest {
 protected:
  PrivateBrowserAppTest() : BrowserAppTest("--private") {}
};

TEST_F(PrivateBrowserAppTest, ThePrivateWindowNeverTouchesTheVaultOrTheSession) {
  Submit(true, u"https://login.example/login");
  app.Host().onLoginSubmitted(ShownTab(), u"https://login.example", u"ana", u"s3cret");
  app.Host().onAutofillRequest(ShownTab(), u"https://login.example", {0, 0, 100, 20});
  app.OnKey(ShortcutKey::K, {true, true, false});
  AppSettings next = app.Settings();
  next.theme = Theme::Dark;
  app.ApplySettings(next);
  EXPECT_TRUE(app.Palette().isDark) << "applied at once";
  EXPECT_FALSE(app.Flows().SaveQuestionOpen());
  EXPECT_TRUE(dialogs.prompts.empty());
  EXPECT_FALSE(app.Vault().VaultFileExists());
  EXPECT_FALSE(std::filesystem::exists(paths.sessionPath));
  EXPECT_TRUE(engine.views[0]->executedScripts.empty());
  EXPECT_TRUE(engine.views[0]->inPrivate);
}

}  // namespace
}  // namespace zelm
