// Session saves a page cannot drive: the writer thread coalesces what it is
// given, the application writes at most once per save tick and once more at
// close, and a failed write is said in the window and leaves the old file.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "app/browser_app.h"
#include "base/utf.h"
#include "ui/notice_line.h"
#include "app_test_support.h"
#include "fake_web_engine.h"
#include "log_capture_support.h"
#include "model/session_file.h"
#include "model/session_writer.h"
#include "session_test_support.h"
#include "small_disk_support.h"

namespace zelm {
namespace {

using sessiontest::FolderEntries;
using sessiontest::ReadText;
using test::TempFolder;

// A write that records its text and can be held until released.
class GatedWrites {
 public:
  FileResult Write(const std::string& text) {
    std::unique_lock lock(mutex_);
    written.push_back(text);
    started_.notify_all();
    released_.wait(lock, [this] { return open_; });
    return {failWith};
  }
  void WaitForStart(std::size_t count) {
    std::unique_lock lock(mutex_);
    started_.wait(lock, [&] { return written.size() >= count; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    open_ = true;
    released_.notify_all();
  }
  std::vector<std::string> Written() {
    std::lock_guard lock(mutex_);
    return written;
  }

  int failWith = 0;

 private:
  std::mutex mutex_;
  std::condition_variable started_, released_;
  std::vector<std::string> written;
  bool open_ = false;
};

TEST(SessionWriter, TextsPostedDuringAWriteAreCoalescedIntoTheNewest) {
  GatedWrites gate;
  SessionWriter writer([&gate](const std::string& text) { return gate.Write(text); });
  writer.Post("first");
  gate.WaitForStart(1);
  for (int i = 0; i < 50; ++i) writer.Post("title " + std::to_string(i));
  gate.Release();
  writer.WaitUntilIdle();
  EXPECT_EQ(gate.Written(), (std::vector<std::string>{"first", "title 49"}));
  const auto result = writer.TakeResult();
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  EXPECT_FALSE(writer.TakeResult().has_value()) << "a result is taken once";
}

TEST(SessionWriter, DestructionWritesWhatIsPendingAndAFailureIsReported) {
  GatedWrites gate;
  gate.failWith = ENOSPC;
  {
    SessionWriter writer([&gate](const std::string& text) { return gate.Write(text); });
    writer.Post("a");
    gate.WaitForStart(1);
    writer.Post("final");
    gate.Release();
    writer.WaitUntilIdle();
    const auto result = writer.TakeResult();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->error, ENOSPC);
    writer.Post("at close");
  }
  EXPECT_EQ(gate.Written(), (std::vector<std::string>{"a", "final", "at close"}));
}

TEST(SessionWriter, WritesAreSpacedByTheIntervalExceptTheLastAtClose) {
  using Clock = std::chrono::steady_clock;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> spans;
  SessionWriter writer(
      [&spans](const std::string&) {
        const auto start = Clock::now();
        spans.emplace_back(start, Clock::now());
        return FileResult{};
      },
      std::chrono::milliseconds(300));
  writer.Post("a");
  writer.WaitUntilIdle();
  writer.Post("b");
  writer.WaitUntilIdle();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_GE(spans[1].first - spans[0].second, std::chrono::milliseconds(300));

  SessionWriter slow([](const std::string&) { return FileResult{}; }, std::chrono::seconds(30));
  slow.Post("first");
  slow.WaitUntilIdle();
  const auto before = Clock::now();
  slow.Post("at close");
  slow.Finish();
  EXPECT_LT(Clock::now() - before, std::chrono::seconds(15)) << "the close does not wait for the interval";
}

class SessionSaveTest : public ::testing::Test {
 protected:
  SessionSaveTest()
      : paths(DeriveDataPaths(folder.Path())),
        app(ParseLaunchOptions("", folder.Path()), paths,
            {engine, window, nullptr, [this] { return now; }, [] { return MemoryStats{}; }, dialogs, commandBar,
             settingsView}) {
    app.Start();
    app.OpenCommandBar(true);
    app.GetCommandBar().OnEnter(u"https://example.com/");
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
    app.WaitForSessionWrites();  // the new tab, written at once
  }

  std::string Saved() {
    app.WaitForSessionWrites();
    return ReadText(paths.sessionPath);
  }

  static constexpr SteadyNanos kSecond = 1'000'000'000;
  SteadyNanos now = 1;
  TempFolder folder;
  DataPaths paths;
  fake::FakeEngine engine;
  apptest::FakeShellWindow window;
  apptest::FakeDialogs dialogs;
  apptest::FakeCommandBarView commandBar;
  apptest::FakeSettingsPopupView settingsView;
  BrowserApp app;
};

TEST_F(SessionSaveTest, AChangeAfterAQuietSecondGoesAtOnceATitleLoopOncePerTickAndOnceAtClose) {
  ASSERT_FALSE(engine.views.empty());
  app.OnSaveTimer();
  EXPECT_NE(Saved().find("\"https://example.com/\", \"pinned\": false, \"folderIndex\": -1}\n      ]"),
            std::string::npos)
      << "the new tab is in the file";

  // The first change after a quiet second does not wait for the tick: a
  // busy start could delay the tick by seconds.
  now += 2 * kSecond;
  engine.views[0]->FireTitleChanged(u"first");
  const std::string first = Saved();
  EXPECT_NE(first.find("\"first\""), std::string::npos);
  for (int i = 0; i < 200; ++i) engine.views[0]->FireTitleChanged(u"loop " + std::u16string(1, u'a' + i % 26));
  EXPECT_EQ(Saved(), first) << "changes within the second wait for the tick";

  app.OnSaveTimer();
  const std::string afterTick = Saved();
  EXPECT_NE(afterTick.find("\"loop r\""), std::string::npos) << "the newest title (199 % 26 is r)";

  // An idle tick writes nothing: remove the file to see it not come back.
  std::filesystem::remove(paths.sessionPath);
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  EXPECT_FALSE(std::filesystem::exists(paths.sessionPath));

  engine.views[0]->FireTitleChanged(u"last title");
  app.Shutdown();
  EXPECT_NE(ReadText(paths.sessionPath).find("\"last title\""), std::string::npos)
      << "close writes without waiting for a tick";
}

// The notice line's texts and buttons, one string a notice.
std::vector<std::u16string> NoticeTexts(Notices& notices) {
  std::vector<std::u16string> texts;
  for (const Notices::Entry* entry : notices.Visible()) {
    texts.push_back(entry->notice.text + (entry->notice.action ? u" [" + entry->notice.action->label + u"]" : u""));
  }
  return texts;
}

TEST_F(SessionSaveTest, AFailingSaveKeepsItsNoticeUpWhileItRetriesAndTheNoticeGoesWithTheFirstSuccess) {
  ASSERT_FALSE(engine.views.empty());
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  // A folder where the file should be: every save fails until it is gone.
  std::filesystem::remove(paths.sessionPath);
  std::filesystem::create_directory(paths.sessionPath);
  test::LogLines log;
  engine.views[0]->FireTitleChanged(u"kept in memory");
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  app.OnSaveTimer();
  const std::u16string failing =
      u"Não foi possível salvar a sessão: não é um arquivo comum. As alterações estão guardadas na memória; "
      u"tentando de novo…";
  EXPECT_EQ(NoticeTexts(app.GetNotices()), std::vector<std::u16string>{failing + u" [Salvar cópia…]"});
  EXPECT_EQ(app.GetShell().State().noticeRows, 1u);
  EXPECT_EQ(app.GetShell().ComputeContentRect().bottom, 760 - kNoticeRowHeight) << "the page gives the line room";

  engine.views[0]->FireTitleChanged(u"still failing");
  app.WaitForSessionWrites();
  app.OnSaveTimer();
  EXPECT_EQ(NoticeTexts(app.GetNotices()), std::vector<std::u16string>{failing + u" [Salvar cópia…]"});
  EXPECT_EQ(log.lines,
            std::vector<std::string>{"zelm: notice [session-save]: " + Utf16ToUtf8(failing, UtfRule::Strict)})
      << "said once, not once a retry";

  std::filesystem::remove(paths.sessionPath);
  app.WaitForSessionWrites();
  app.OnSaveTimer();  // takes the last failure, tries again
  app.WaitForSessionWrites();
  app.OnSaveTimer();  // takes the success
  EXPECT_NE(Saved().find("\"still failing\""), std::string::npos) << "nothing was lost meanwhile";
  EXPECT_EQ(NoticeTexts(app.GetNotices()), std::vector<std::u16string>{});
  EXPECT_EQ(app.GetShell().ComputeContentRect().bottom, 760);
  EXPECT_EQ(log.lines.back(), "zelm: notice ended [session-save]");
}

TEST_F(SessionSaveTest, TheNoticesButtonWritesACopyWhereTheUserChooses) {
  ASSERT_FALSE(engine.views.empty());
  std::filesystem::remove(paths.sessionPath);
  std::filesystem::create_directory(paths.sessionPath);
  engine.views[0]->FireTitleChanged(u"only in memory");
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  app.OnSaveTimer();
  const std::vector<const Notices::Entry*> shown = app.GetNotices().Visible();
  ASSERT_EQ(shown.size(), 1u);
  // A folder others may read, as a shared Downloads is.
  const std::string shared = folder.File("shared");
  std::filesystem::create_directory(shared);
  std::filesystem::permissions(shared, std::filesystem::perms(0755));
  const std::string copy = shared + "/copy.json";
  dialogs.chosenFiles = {copy};
  app.GetNotices().RunAction(shown[0]->id);
  EXPECT_EQ(std::filesystem::status(shared).permissions(), std::filesystem::perms(0755))
      << "the user's own folder was made private";
  EXPECT_EQ(std::filesystem::status(copy).permissions(), std::filesystem::perms(0600))
      << "the copy is readable by others";
  BrowserState loaded;
  AppSettings settings;
  ASSERT_TRUE(LoadSession(copy, loaded, settings, 0));
  EXPECT_EQ(loaded.spaces[0].tabs.back().title, u"only in memory");
  EXPECT_EQ(app.GetNotices().Status(), u"Cópia da sessão salva em " + Utf8ToUtf16(copy, UtfRule::Strict));
  EXPECT_TRUE(app.GetNotices().IsRaised(kSessionSaveNotice)) << "the session itself is still not saved";
}

TEST_F(SessionSaveTest, AFailedSaveAtCloseIsLoggedSinceNoWindowIsLeftToSayIt) {
  ASSERT_FALSE(engine.views.empty());
  std::filesystem::remove(paths.sessionPath);
  std::filesystem::create_directory(paths.sessionPath);
  engine.views[0]->FireTitleChanged(u"lost at close");
  test::LogLines log;
  app.Shutdown();
  EXPECT_EQ(log.lines, std::vector<std::string>{"zelm: cannot save the session " + paths.sessionPath +
                                                " at exit: " + std::strerror(EINVAL)});
}

// Closing the window while the session cannot be written: the user is told
// and chooses to save a copy elsewhere, to quit anyway, or to stay.
TEST_F(SessionSaveTest, ClosingWhileTheSessionCannotBeWrittenAsksAndACopyKeepsTheRun) {
  ASSERT_FALSE(engine.views.empty());
  EXPECT_TRUE(app.ConfirmClose()) << "a session that is written asks nothing";
  EXPECT_TRUE(dialogs.choiceTexts.empty());

  std::filesystem::remove(paths.sessionPath);
  std::filesystem::create_directory(paths.sessionPath);
  engine.views[0]->FireTitleChanged(u"only this run");
  const std::u16string question =
      u"A sessão não pôde ser salva (não é um arquivo comum). Se o navegador fechar agora, as abas e mudanças "
      u"desta vez se perdem.\n\nSalve uma cópia em outro lugar, ou saia sem salvar.";

  // Cancel (and Escape): the window stays, nothing is lost.
  dialogs.choices = {2};
  EXPECT_FALSE(app.ConfirmClose());
  EXPECT_EQ(dialogs.choiceTexts, std::vector<std::u16string>{question});

  // A copy: the file chooser, cancelled once (asked again), then a place.
  const std::string copy = folder.File("kept-copy.json");
  dialogs.choices = {0, 0};
  dialogs.chosenFiles = {};
  dialogs.choiceTexts.clear();
  EXPECT_FALSE(app.ConfirmClose()) << "no file chosen, then the escape button";
  EXPECT_EQ(dialogs.choiceTexts.size(), 3u);
  dialogs.choices = {0};
  dialogs.chosenFiles = {copy};
  EXPECT_TRUE(app.ConfirmClose());
  EXPECT_EQ(dialogs.suggestedFiles.back(), "sessao-zelm.json") << "no download folder in this core";
  BrowserState loaded;
  AppSettings settings;
  ASSERT_TRUE(LoadSession(copy, loaded, settings, 0));
  EXPECT_EQ(loaded.spaces[0].tabs.back().title, u"only this run");

  // Quit anyway.
  dialogs.choices = {1};
  EXPECT_TRUE(app.ConfirmClose());
}

TEST_F(SessionSaveTest, AFailedSaveIsRetriedOnTheNextTickWithoutAnotherChange) {
  ASSERT_FALSE(engine.views.empty());
  std::filesystem::remove(paths.sessionPath);
  std::filesystem::create_directory(paths.sessionPath);
  engine.views[0]->FireTitleChanged(u"only change");
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  app.OnSaveTimer();  // takes the failure and tries again
  app.WaitForSessionWrites();

  std::filesystem::remove(paths.sessionPath);
  app.OnSaveTimer();
  EXPECT_NE(Saved().find("\"only change\""), std::string::npos);
  std::filesystem::remove(paths.sessionPath);
  app.OnSaveTimer();
  app.OnSaveTimer();
  app.WaitForSessionWrites();
  EXPECT_FALSE(std::filesystem::exists(paths.sessionPath)) << "after a success, no change writes nothing";
}

TEST(SessionSaveReasons, TheReasonsAUserCanActOnAreNamed) {
  const struct {
    int error;
    const char16_t* text;
  } cases[] = {
      {EROFS, u"o disco é somente leitura"},
      {ENOSPC, u"o disco está cheio"},
      {EDQUOT, u"o disco está cheio"},
      {EACCES, u"sem permissão de acesso"},
  };
  for (const auto& c : cases) EXPECT_EQ(FileErrorText(c.error), c.text) << c.error;
}

// A real small tmpfs: filled up, then read-only. The old session stays
// byte-identical and nothing partial is left beside it.
TEST(SessionSaveDisk, FullAndReadOnlyDisksKeepTheOldFile) {
  const std::string why = smalldisk::RunOnEachSmallDisk(
      "disk",
      [](const std::string& base) {
        const std::string mount = base + "/disk";
        const std::string path = mount + "/zelm_userdata/session.json";
        BrowserState small;
        small.AddTab(small.AddSpace(u"S"), u"Old", u"https://old.example/", false);
        ASSERT_TRUE(WriteSessionFile(path, small, AppSettings{}));
        const std::string old = ReadText(path);

        BrowserState large;
        const auto space = large.AddSpace(u"S");
        for (int i = 0; i < 400; ++i) large.AddTab(space, std::u16string(300, u'x'), u"https://new.example/", false);
        {
          // Leave less room than the new file needs.
          std::string filler(200 * 1024, 'f');
          [[maybe_unused]] const FileResult r = ReplaceFileSafely(mount + "/filler", filler);
        }
        const FileResult full = WriteSessionFile(path, large, AppSettings{});
        EXPECT_EQ(full.error, ENOSPC);
        EXPECT_EQ(ReadText(path), old);
        EXPECT_EQ(FolderEntries(mount + "/zelm_userdata"), std::vector<std::string>{"session.json"});

        std::filesystem::remove(mount + "/filler");
        smalldisk::Remount(mount, true);
        const FileResult readOnly = WriteSessionFile(path, large, AppSettings{});
        EXPECT_EQ(readOnly.error, EROFS);
        EXPECT_EQ(ReadText(path), old);

        smalldisk::Remount(mount, false);
        EXPECT_TRUE(WriteSessionFile(path, large, AppSettings{})) << "saved once space is back";
      },
      "256k");
  if (!why.empty()) GTEST_SKIP() << why;
}

}  // namespace
}  // namespace zelm
