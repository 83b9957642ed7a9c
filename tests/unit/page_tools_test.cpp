// The page keys end to end through the core: the web content host over the
// fake engine, the overlays recorded, files written into a temporary
// download folder.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "app/page_files.h"
#include "app_test_support.h"
#include "app/page_tools.h"
#include "base/utf.h"
#include "session_test_support.h"
#include "web_test_support.h"

namespace zelm {
namespace {

using webtest::HostFixture;

struct RecordingOverlays : PageOverlayView {
  std::optional<FindBarState> findBar;
  bool findFocused = false;
  std::optional<int> zoom;
  std::optional<Rect> zoomRect;
  std::optional<int> progress;
  void ShowFindBar(const FindBarLayout&, const FindBarState& state, bool focus) override {
    findBar = state;
    findFocused = focus;
  }
  void HideFindBar() override { findBar.reset(); }
  void FlashZoomIndicator(const Rect& rect, int percent) override {
    zoomRect = rect;
    zoom = percent;
  }
  void ShowProgressLine(const Rect&, int percent) override { progress = percent; }
  void HideProgressLine() override { progress.reset(); }
};

class PageToolsTest : public ::testing::Test {
 protected:
  explicit PageToolsTest(bool isPrivate = false)
      : tools({.state = f.model,
               .host = f.host,
               .isPrivate = isPrivate,
               .downloadFolder = downloads.Path() + "/Downloads",
               .status = [this](const std::u16string& text) { statuses.push_back(text); },
               .clock = [this] { return f.now; },
               .contentRect =
                   [] {
                     return Rect{240, 0, 1240, 700};
                   },
               .structureChanged = [this] { ++structureChanges; },
               .dialogs = &dialogs,
               .downloads = &list,
               .saveFolder = [this] { return saveFolder; },
               .rememberSaveFolder = [this](const std::u16string& folder) { saveFolder = folder; }}) {
    tools.AttachView(overlays);
    f.host.onRepaint = [this] { tools.Refresh(); };
  }

  bool Key(ShellCommand command) {
    const Space* space = f.model.ActiveSpace();
    return tools.Run(command, *space->activeTabId);
  }

  HostFixture f;
  test::TempFolder downloads;
  std::vector<std::u16string> statuses;
  int structureChanges = 0;
  RecordingOverlays overlays;
  apptest::FakeDialogs dialogs;
  Downloads list{{.folder = downloads.Path() + "/Downloads",
                  .status = [](const std::u16string&) {},
                  .contentRect =
                      [] {
                        return Rect{240, 0, 1240, 700};
                      }}};
  std::u16string saveFolder;
  PageTools tools;
};

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The buttons the downloads list gives an entry.
std::vector<DownloadAction> ButtonsOf(const Downloads& list, std::uint64_t id) {
  std::vector<DownloadAction> actions;
  for (const DownloadButton& b : LayoutDownloadPanel({0, 0, 1000, 700}, list.Entries()).buttons) {
    if (b.id == id) actions.push_back(b.action);
  }
  return actions;
}

struct StandInPrinter : PrinterChoice {};

TEST_F(PageToolsTest, FindBarCountsFollowsItsTabAndClosesBackToThePage) {
  const TabId a = f.OpenTab(u"https://a.example/");
  fake::FakeView& view = f.ViewOf(a);
  EXPECT_TRUE(Key(ShellCommand::OpenFind));
  ASSERT_TRUE(overlays.findBar);
  EXPECT_TRUE(overlays.findFocused) << "Ctrl+F puts the keyboard in the bar";

  tools.OnFindTextEdited(u"zelm");
  ASSERT_EQ(view.finds.size(), 1u);
  EXPECT_EQ(view.finds[0].text, u"zelm");
  view.AnswerFind({1, 17});
  EXPECT_EQ(FindCountText(*overlays.findBar), u"1 de 17");
  tools.OnFindStep(false);
  view.AnswerFind({2, 17});
  EXPECT_EQ(FindCountText(*overlays.findBar), u"2 de 17");

  const TabId b = f.OpenTab(u"https://b.example/");
  tools.Refresh();
  EXPECT_FALSE(overlays.findBar) << "the other tab has no bar";
  f.Activate(a);
  tools.Refresh();
  ASSERT_TRUE(overlays.findBar);
  EXPECT_EQ(overlays.findBar->text, u"zelm");
  EXPECT_FALSE(overlays.findFocused);

  const int focusBefore = view.focusMoves;
  tools.OnFindClose();
  EXPECT_FALSE(overlays.findBar);
  EXPECT_EQ(view.finds.back().text, u"") << "Escape clears the highlight";
  EXPECT_EQ(view.focusMoves, focusBefore + 1) << "and gives the keyboard back to the page";
  EXPECT_TRUE(f.ViewOf(b).finds.empty());
}

TEST_F(PageToolsTest, EscapeStopsOnlyALoadingPageAndTheLineFollowsTheLoad) {
  const TabId a = f.OpenTab(u"https://a.example/");
  fake::FakeView& view = f.ViewOf(a);
  EXPECT_FALSE(Key(ShellCommand::StopLoading)) << "a page at rest keeps its Escape";
  EXPECT_EQ(view.stops, 0);

  view.FireLoadProgress(true, 0);
  EXPECT_EQ(overlays.progress, 0);
  view.FireLoadProgress(true, 40);
  EXPECT_EQ(overlays.progress, 40);
  EXPECT_TRUE(f.host.IsLoading(a));
  EXPECT_TRUE(Key(ShellCommand::StopLoading));
  EXPECT_EQ(view.stops, 1);
  view.FireLoadProgress(false, 100);
  EXPECT_FALSE(overlays.progress);
  EXPECT_FALSE(f.host.IsLoading(a));

  // A load in a hidden tab draws no line over the shown one.
  const TabId b = f.OpenTab(u"https://b.example/");
  view.FireLoadProgress(true, 10);
  EXPECT_FALSE(overlays.progress);
  EXPECT_TRUE(f.host.IsLoading(a));
  EXPECT_FALSE(f.host.IsLoading(b));
}

TEST_F(PageToolsTest, ZoomKeysStepTheShownPageAndShowTheLevel) {
  const TabId a = f.OpenTab(u"https://a.example/");
  fake::FakeView& view = f.ViewOf(a);
  f.model.FindTab(a)->url = u"https://a.example/";
  EXPECT_TRUE(Key(ShellCommand::ZoomIn));
  EXPECT_TRUE(Key(ShellCommand::ZoomIn));
  EXPECT_EQ(overlays.zoom, 125);
  ASSERT_FALSE(view.zoomFactors.empty());
  EXPECT_DOUBLE_EQ(view.zoomFactors.back(), 1.25);
  const Rect alone = *overlays.zoomRect;
  Key(ShellCommand::OpenFind);
  Key(ShellCommand::ZoomOut);
  EXPECT_EQ(overlays.zoom, 110);
  EXPECT_GT(overlays.zoomRect->top, alone.top) << "the indicator moves under an open find bar";
  tools.OnZoomWheel(-1);
  EXPECT_EQ(overlays.zoom, 100);
  EXPECT_DOUBLE_EQ(view.zoomFactors.back(), 1.0);
}

TEST_F(PageToolsTest, AWebViewStillBeingMadeGetsTheKeyboardOnceShown) {
  const TabId a = f.AddTab(u"https://a.example/");
  f.Activate(a);
  f.host.FocusTab(a);  // the environment does not exist yet
  f.CompleteAll();
  EXPECT_EQ(f.ViewOf(a).focusMoves, 1);
  const auto& log = f.engine.log;
  const auto at = [&log](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
  ASSERT_LT(at("#1 focus"), static_cast<std::ptrdiff_t>(log.size()));
  EXPECT_LT(at("#1 navigate=https://a.example/"), at("#1 focus"))
      << "the engine drops the keyboard given to a view before its first load";

  const TabId b = f.AddTab(u"https://b.example/");
  f.model.AddTab(f.space, u"C", u"https://c.example/", false);
  f.Activate(b);
  f.host.FocusTab(b);
  f.Activate(a);  // the user moved on before b's page existed
  f.CompleteAll();
  EXPECT_EQ(f.engine.views.back()->focusMoves, 0) << "a hidden page never takes the keyboard";
}

TEST_F(PageToolsTest, PrintAsksWhereAndAPdfReplacesTheChosenFileOnlyOnceComplete) {
  const TabId a = f.OpenTab(u"https://a.example/");
  fake::FakeView& view = f.ViewOf(a);
  f.model.SetTabTitleAndUrl(a, u"Relat\u00f3rio 2/3", u"https://a.example/r");
  const std::string folder = downloads.Path() + "/Downloads";

  // Cancelled: asked where, nothing printed, nothing listed.
  EXPECT_TRUE(Key(ShellCommand::PrintToPdf));
  EXPECT_EQ(dialogs.printSuggestions, (std::vector<std::string>{folder + "/Relat\u00f3rio 2_3.pdf"}));
  EXPECT_TRUE(view.pdfs.empty());
  EXPECT_TRUE(list.Entries().empty());

  const std::string other = downloads.Path() + "/Outra";
  std::filesystem::create_directories(other);
  const std::string chosen = other + "/r.pdf";
  Write(chosen, "old");
  dialogs.printAnswer = PrintJob{chosen, nullptr};
  Key(ShellCommand::PrintToPdf);
  ASSERT_EQ(view.pdfs.size(), 1u);
  // Written beside it first, under a partial name no file has.
  EXPECT_EQ(view.pdfs[0].path, other + "/r (1).pdf.part");
  EXPECT_EQ(Read(chosen), "old");
  EXPECT_EQ(saveFolder, Utf8ToUtf16(other, UtfRule::Lenient)) << "the folder is remembered";
  ASSERT_EQ(list.Entries().size(), 1u);
  const DownloadEntry running = list.Entries()[0];
  EXPECT_EQ(running.state, DownloadState::Running);
  EXPECT_EQ(running.path, chosen);
  EXPECT_EQ(DownloadDetailText(running), u"Gravando\u2026");
  EXPECT_TRUE(ButtonsOf(list, running.id).empty()) << "nothing to cancel";

  Write(view.pdfs[0].path, "%PDF-new");
  view.pdfs[0].done(true);
  EXPECT_EQ(Read(chosen), "%PDF-new");
  EXPECT_FALSE(std::filesystem::exists(chosen + ".part"));
  EXPECT_EQ(list.Entries()[0].state, DownloadState::Finished);
  EXPECT_EQ(list.Entries()[0].total, 8);
  // Laid out from the right: "Mostrar na pasta", then "Abrir" left of it.
  EXPECT_EQ(ButtonsOf(list, running.id),
            (std::vector<DownloadAction>{DownloadAction::ShowInFolder, DownloadAction::Open}));
  EXPECT_EQ(statuses.back(), u"PDF salvo em " + Utf8ToUtf16(chosen, UtfRule::Lenient));

  // The next dialog starts where the last file went; a failed PDF leaves
  // the file there as it was and no partial file.
  dialogs.printAnswer = PrintJob{chosen, nullptr};
  Key(ShellCommand::PrintToPdf);
  EXPECT_EQ(dialogs.printSuggestions.back(), other + "/Relat\u00f3rio 2_3.pdf");
  ASSERT_EQ(view.pdfs.size(), 2u);
  Write(view.pdfs[1].path, "%PDF-ha");
  view.pdfs[1].done(false);
  EXPECT_EQ(Read(chosen), "%PDF-new");
  EXPECT_FALSE(std::filesystem::exists(view.pdfs[1].path));
  EXPECT_EQ(list.Entries()[0].state, DownloadState::Failed);
  EXPECT_TRUE(ButtonsOf(list, list.Entries()[0].id).empty()) << "nothing to fetch again";
  EXPECT_EQ(statuses.back(), u"N\u00e3o foi poss\u00edvel salvar o PDF.");

  // On paper: the printer chosen goes to the page; the list says where it went.
  const auto printer = std::make_shared<StandInPrinter>();
  dialogs.printAnswer = PrintJob{"", printer};
  Key(ShellCommand::PrintToPdf);
  ASSERT_EQ(view.pdfs.size(), 3u);
  EXPECT_TRUE(view.pdfs[2].path.empty());
  EXPECT_EQ(view.pdfs[2].printer, printer);
  view.pdfs[2].done(true);
  EXPECT_EQ(DownloadDetailText(list.Entries()[0]), u"Enviada para a impressora");
  EXPECT_TRUE(ButtonsOf(list, list.Entries()[0].id).empty());

  // A remembered folder that is gone: the dialog starts in the download folder.
  std::filesystem::remove_all(other);
  Key(ShellCommand::PrintToPdf);
  EXPECT_EQ(dialogs.printSuggestions.back(), folder + "/Relat\u00f3rio 2_3.pdf");
}

TEST_F(PageToolsTest, SaveAsksNameFolderAndFormatAndWritesItThatWay) {
  const TabId a = f.OpenTab(u"https://a.example/");
  fake::FakeView& view = f.ViewOf(a);
  f.model.SetTabTitleAndUrl(a, u"Artigo", u"https://a.example/r");
  const std::string folder = downloads.Path() + "/Downloads";
  std::filesystem::create_directories(folder);

  EXPECT_TRUE(Key(ShellCommand::SavePage));
  EXPECT_EQ(dialogs.saveSuggestions, (std::vector<std::string>{folder + "/Artigo.html"}));
  EXPECT_EQ(dialogs.saveFormats, (std::vector<SavePageFormat>{SavePageFormat::Complete}));
  EXPECT_TRUE(view.saves.empty()) << "cancelled";

  struct Row {
    SavePageFormat format;
    const char* name;
    bool inPlace;  // a complete page names its resource folder after its file
  };
  for (const Row row :
       {Row{SavePageFormat::HtmlOnly, "so.html", false}, Row{SavePageFormat::SingleFile, "um.mhtml", false},
        Row{SavePageFormat::Complete, "tudo.html", true}}) {
    SCOPED_TRACE(row.name);
    const std::string path = folder + "/" + row.name;
    dialogs.saveAnswer = SavePageAnswer{path, row.format};
    Key(ShellCommand::SavePage);
    const fake::FakeView::FileCall& call = view.saves.back();
    EXPECT_EQ(call.format, row.format);
    EXPECT_EQ(call.path, row.inPlace ? path : path + ".part");
    Write(call.path, "<h1>Artigo</h1>");
    call.done(true);
    EXPECT_EQ(Read(path), "<h1>Artigo</h1>");
    EXPECT_EQ(list.Entries()[0].path, path);
    EXPECT_EQ(list.Entries()[0].state, DownloadState::Finished);
  }
  EXPECT_EQ(list.Entries().size(), 3u);
}

TEST_F(PageToolsTest, ATabWithoutAPageSavesNothing) {
  const TabId a = f.AddTab(u"https://a.example/");
  f.model.ActivateTab(a, f.now);  // shown but never given a web view
  EXPECT_TRUE(Key(ShellCommand::PrintToPdf));
  EXPECT_FALSE(std::filesystem::exists(downloads.Path() + "/Downloads/Tab.pdf"));
  EXPECT_EQ(statuses.back(), u"Esta aba n\u00e3o tem p\u00e1gina carregada para salvar.");
}

TEST_F(PageToolsTest, ViewSourceOpensANewShownTabOnTheSourceOfThePage) {
  const TabId a = f.OpenTab(u"https://a.example/page");
  EXPECT_TRUE(Key(ShellCommand::ViewSource));
  const Space* space = f.model.ActiveSpace();
  ASSERT_NE(*space->activeTabId, a);
  const Tab* added = f.model.FindTab(*space->activeTabId);
  EXPECT_EQ(added->url, u"view-source:https://a.example/page");
  EXPECT_EQ(structureChanges, 1);
  f.CompleteAll();
  fake::FakeView& source = f.ViewOf(added->id);
  EXPECT_EQ(source.navigations, (std::vector<std::u16string>{u"view-source:https://a.example/page"}));
  EXPECT_EQ(source.focusMoves, 1);
  EXPECT_FALSE(Key(ShellCommand::ViewSource)) << "no source of a source view";
}

TEST(PageFileStemTest, MakesANameThatStaysInTheFolder) {
  struct Row {
    const char* name;
    std::u16string title, url;
    std::string expected;
  };
  const Row rows[] = {
      {"plain", u"Minha p\u00e1gina", u"https://x.example/", "Minha p\u00e1gina"},
      {"separators and reserved", u"a/b\\c:d*e?f\"g<h>i|j", u"", "a_b_c_d_e_f_g_h_i_j"},
      {"dot names", u"..", u"https://Site.example:8443/a", "site.example_8443"},
      {"leading dots and spaces", u"  ...hidden. ", u"", "hidden"},
      {"controls and direction marks", u"a\n\u202Eb\u0007c", u"", "a__b_c"},
      {"empty title, no host", u"", u"about:blank", "pagina"},
      {"lone surrogate dropped", u"a\xD800z", u"", "az"},
  };
  for (const Row& row : rows) EXPECT_EQ(PageFileStem(row.title, row.url), row.expected) << row.name;

  std::u16string longTitle(kMaxStemUnits - 1, u'x');
  longTitle += u"\U0001F600tail";  // a pair across the limit is not split
  EXPECT_EQ(PageFileStem(longTitle, u""), std::string(kMaxStemUnits - 1, 'x'));
}

TEST(ReserveDownloadFileTest, NeverReplacesAFileAndRefusesNamesThatLeaveTheFolder) {
  test::TempFolder folder;
  {
    std::ofstream existing(folder.File("page.pdf"));
    existing << "keep me";
  }
  const auto second = ReserveDownloadFile(folder.Path(), "page", ".pdf");
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, folder.File("page (1).pdf"));
  EXPECT_EQ(sessiontest::ReadText(folder.File("page.pdf")), "keep me");
  EXPECT_EQ(*ReserveDownloadFile(folder.Path(), "page", ".pdf"), folder.File("page (2).pdf"));

  std::filesystem::create_symlink(folder.File("page.pdf"), folder.File("link.pdf"));
  EXPECT_EQ(*ReserveDownloadFile(folder.Path(), "link", ".pdf"), folder.File("link (1).pdf"))
      << "a link in the folder is never written through";
  for (const char* stem : {"..", ".", "../up", ""}) {
    EXPECT_FALSE(ReserveDownloadFile(folder.Path(), stem, ".pdf")) << stem;
  }
  EXPECT_FALSE(ReserveDownloadFile("/proc/zelm-no-such-folder", "page", ".pdf"));
}

}  // namespace
}  // namespace zelm
