// The notice line: the model of current notices keyed by condition, what
// the painter draws of it and where, and the clicks on it through the
// shell of a whole browser core.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/browser_app.h"
#include "app/main_window_paint.h"
#include "app_test_support.h"
#include "fake_web_engine.h"
#include "session_test_support.h"
#include "ui/notice_line.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

struct Recorder {
  std::vector<std::string> events;
  int changes = 0;
  SteadyNanos now = 1;

  Notices Make() {
    return Notices([this] { return now; },
                   {.changed = [this] { ++changes; },
                    .shown =
                        [this](std::string_view key, const std::u16string& text) {
                          events.push_back(std::string(key) + " shown " + std::string(text.begin(), text.end()));
                        },
                    .ended = [this](std::string_view key) { events.push_back(std::string(key) + " ended"); }});
  }
};

std::vector<std::u16string> Texts(const Notices& notices) {
  std::vector<std::u16string> texts;
  for (const Notices::Entry* entry : notices.Visible()) texts.push_back(entry->notice.text);
  return texts;
}

TEST(Notices, OneNoticePerConditionShownUntilItEndsOrTheUserClosesIt) {
  Recorder r;
  Notices notices = r.Make();
  notices.Raise("disk", {u"full"});
  notices.Raise("vault", {u"refused"});
  EXPECT_EQ(Texts(notices), (std::vector<std::u16string>{u"full", u"refused"})) << "oldest first";
  EXPECT_EQ(notices.AccessibleText(), u"full\nrefused");

  // The same condition said again (every retry) shows nothing new; a new
  // text replaces the old in place.
  const int changes = r.changes;
  notices.Raise("disk", {u"full"});
  EXPECT_EQ(r.changes, changes);
  notices.Raise("disk", {u"read-only"});
  EXPECT_EQ(Texts(notices), (std::vector<std::u16string>{u"read-only", u"refused"}));

  // Closed by the user, it stays closed while its condition lasts...
  const std::uint64_t disk = notices.Visible()[0]->id;
  notices.Close(disk);
  notices.Raise("disk", {u"full again"});
  EXPECT_EQ(Texts(notices), std::vector<std::u16string>{u"refused"});
  EXPECT_TRUE(notices.IsRaised("disk"));
  // ...and comes back, under a new id, when the condition ends and returns.
  notices.Clear("disk");
  notices.Raise("disk", {u"full"});
  ASSERT_EQ(Texts(notices), (std::vector<std::u16string>{u"refused", u"full"}));
  EXPECT_NE(notices.Visible()[1]->id, disk);
  notices.Close(disk);  // the old id names nothing any more
  EXPECT_EQ(notices.Visible().size(), 2u);

  notices.Clear("vault");
  notices.Clear("never raised");
  EXPECT_EQ(r.events, (std::vector<std::string>{"disk shown full", "vault shown refused", "disk shown read-only",
                                                "disk ended", "disk shown full", "vault ended"}));
}

TEST(Notices, AnActionRunsOnlyForANoticeOnScreen) {
  Recorder r;
  Notices notices = r.Make();
  int runs = 0;
  notices.Raise("kept", {u"moved aside", NoticeAction{u"Abrir pasta", [&runs] { ++runs; }}});
  const std::uint64_t id = notices.Visible()[0]->id;
  notices.RunAction(id);
  EXPECT_EQ(runs, 1);
  // An action may end its own condition.
  notices.Raise("kept", {u"moved aside", NoticeAction{u"Abrir pasta", [&] { notices.Clear("kept"); }}});
  notices.RunAction(id);
  EXPECT_FALSE(notices.IsRaised("kept"));
  notices.RunAction(id);
  EXPECT_EQ(runs, 1);
}

TEST(Notices, AStatusTextPassesAfterItsTime) {
  Recorder r;
  Notices notices = r.Make();
  EXPECT_FALSE(notices.Status());
  notices.ShowStatus(u"Download concluído");
  EXPECT_EQ(notices.Status(), u"Download concluído");
  r.now += kStatusShownNanos - 1;
  notices.OnTimer();
  EXPECT_EQ(notices.Status(), u"Download concluído");
  const int changes = r.changes;
  r.now += 1;
  notices.OnTimer();
  EXPECT_FALSE(notices.Status());
  EXPECT_EQ(r.changes, changes + 1) << "the window repaints once to take it away";
  EXPECT_TRUE(notices.Visible().empty()) << "a status is no condition";
}

TEST(NoticeLine, RowsAtTheContentsFootWithTheirButtonsAndNoMoreThanThree) {
  uitest::ChromeHarness h;
  h.state.AddSpace(u"Trabalho");
  const std::vector<NoticeRow> rows = {{7, u"Não foi possível salvar a sessão", u"Salvar cópia…"},
                                       {8, u"O cofre foi recusado", u""},
                                       {9, u"Terceiro", u""},
                                       {10, u"Quarto", u""}};
  MainWindowPaint paint{h.width, h.height, h.state, h.settings, h.palette, h.input, true};
  paint.notices = rows;
  PaintMainWindow(h.canvas, paint, h.regions);

  // Three rows of 34 pixels across the content (right of the 244-pixel sidebar).
  const HitRegion close7 = h.Region(HitKind::HitNoticeClose, 7);
  const HitRegion close9 = h.Region(HitKind::HitNoticeClose, 9);
  EXPECT_GT(close7.box.top, 760 - 3 * kNoticeRowHeight);
  EXPECT_LT(close7.box.bottom, 760 - 2 * kNoticeRowHeight);
  EXPECT_GT(close9.box.top, 760 - kNoticeRowHeight);
  EXPECT_LE(close9.box.right, 1280);
  EXPECT_FALSE(h.Has(HitKind::HitNoticeClose, 10)) << "the fourth waits for a row";
  const HitRegion action = h.Region(HitKind::HitNoticeAction, 7);
  EXPECT_LT(action.box.right, close7.box.left);
  EXPECT_GT(action.box.left, 244 + 400) << "the text keeps most of the row";
  EXPECT_FALSE(h.Has(HitKind::HitNoticeAction, 8)) << "no button without an action";
  EXPECT_EQ(action.tooltip, u"Salvar cópia…");
  EXPECT_EQ(close7.tooltip, u"Fechar o aviso");
  const HitRegion text7 = h.Region(HitKind::None, 7);
  EXPECT_EQ(text7.tooltip, u"Não foi possível salvar a sessão") << "a cut text is whole in its tooltip";
  EXPECT_LT(text7.box.right, action.box.left);
  EXPECT_EQ(ContentAboveNotices({244, 0, 1280, 760}, rows.size()), (Rect{244, 0, 1280, 760 - 3 * kNoticeRowHeight}));
}

// A whole browser core: its notices take room from the page, a click on a
// notice's close mark closes it, and the page gets the room back.
TEST(NoticeLine, ClickingTheCloseMarkClosesTheNoticeAndThePageTakesTheRoomBack) {
  test::TempFolder folder;
  fake::FakeEngine engine;
  apptest::FakeShellWindow window;
  apptest::FakeDialogs dialogs;
  apptest::FakeCommandBarView commandBar;
  apptest::FakeSettingsPopupView settingsView;
  BrowserApp app(ParseLaunchOptions("", folder.Path()), DeriveDataPaths(folder.Path()),
                 {engine, window, nullptr, [] { return SteadyNanos{1}; }, [] { return MemoryStats{}; }, dialogs,
                  commandBar, settingsView});
  app.Start();
  EXPECT_EQ(app.GetShell().ComputeContentRect(), (Rect{244, 0, 1280, 760}));
  app.GetNotices().Raise("test", {u"Algo mudou no que é guardado"});
  EXPECT_EQ(app.GetShell().ComputeContentRect(), (Rect{244, 0, 1280, 760 - kNoticeRowHeight}));

  uitest::RecordingCanvas canvas;
  app.Paint(canvas, 1280, 760);
  const std::uint64_t id = app.GetNotices().Visible()[0]->id;
  std::optional<HitRegion> close;
  for (const HitRegion& r : app.GetShell().State().hitRegions) {
    if (r.kind == HitKind::HitNoticeClose && r.id == id) close = r;
  }
  ASSERT_TRUE(close);
  const int keyboardBefore = window.focusRequests;
  app.GetShell().OnLeftPress({static_cast<int>((close->box.left + close->box.right) / 2),
                              static_cast<int>((close->box.top + close->box.bottom) / 2)},
                             {});
  EXPECT_TRUE(app.GetNotices().Visible().empty());
  EXPECT_EQ(app.GetShell().ComputeContentRect(), (Rect{244, 0, 1280, 760}));
  EXPECT_EQ(window.focusRequests, keyboardBefore + 1) << "a click on the chrome, as any other";
}

}  // namespace
}  // namespace zelm
