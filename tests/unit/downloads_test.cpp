// Downloads through the core: names a server cannot abuse, the download
// folder rule, the partial file and its rename, and the list with its
// indicator, driven by pages of the fake engine into a temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/download_files.h"
#include "app/download_folder.h"
#include "app/downloads.h"
#include "base/utf.h"
#include "download_test_support.h"
#include "session_test_support.h"
#include "web_test_support.h"

namespace zelm {
namespace {

using downloadtest::FakeTransfer;
using downloadtest::TransferRecord;
using webtest::HostFixture;

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.push_back(item.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(DownloadNameTest, HostileNamesStayPlainNamesInsideTheFolder) {
  struct Row {
    std::u16string suggested, url;
    DownloadName expected;
  };
  const std::vector<Row> rows = {
      {u"relat\u00f3rio.pdf", u"https://a.example/x", {"relat\u00f3rio", ".pdf"}},
      {u"../../etc/passwd", u"https://a.example/x", {"etc_passwd", ""}},
      {u"..\\..\\boot.ini", u"https://a.example/x", {"boot", ".ini"}},
      {u"/abs/path.sh", u"https://a.example/x", {"abs_path", ".sh"}},
      {u"..", u"https://a.example/files/r.csv", {"r", ".csv"}},
      {u".bashrc", u"https://a.example/x", {"bashrc", ""}},
      {u"...hidden.txt", u"https://a.example/x", {"hidden", ".txt"}},
      {u"a\nb\rc\u007Fd\u0085e.txt", u"https://a.example/x", {"a_b_c_d_e", ".txt"}},
      {u"evil\u202Etxt.exe", u"https://a.example/x", {"evil_txt", ".exe"}},
      {u"name.pdf. . ", u"https://a.example/x", {"name", ".pdf"}},
      {u"report.tar.gz", u"https://a.example/x", {"report.tar", ".gz"}},
      {u"odd.ext with space", u"https://a.example/x", {"odd.ext with space", ""}},
      // The address when the response names nothing.
      {u"", u"https://a.example/dir/a%20b.zip?x=1#f", {"a b", ".zip"}},
      {u"", u"https://a.example/x/%2e%2e%2f%2e%2e%2fup.txt", {"up", ".txt"}},
      {u"", u"https://a.example/", {"a.example", ""}},
      {u"", u"data:text/plain,hi", {"download", ""}},
      {u"/", u"", {"download", ""}},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(NameDownload(row.suggested, row.url), row.expected)
        << Utf16ToUtf8(row.suggested, UtfRule::Lenient) << " | " << Utf16ToUtf8(row.url, UtfRule::Lenient);
  }
  const DownloadName longName = NameDownload(std::u16string(300, u'x') + u".iso", u"");
  EXPECT_EQ(longName.stem.size(), 80u);
  EXPECT_EQ(longName.extension, ".iso") << "a long name keeps its extension";
}

TEST(DownloadFolderTest, UserDirsFileIsReadLikeAShellWouldAndBadValuesAreRefused) {
  struct Row {
    const char* text;
    std::optional<std::string> expected;
  };
  const std::vector<Row> rows = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Baixados\"\n", "/home/ana/Baixados"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOWNLOAD_DIR = \"$HOME/D\"  \n", "/home/ana/D"},
      {"XDG_DOWNLOAD_DIR=\"/data/dl/\"", "/data/dl"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/A\"\nXDG_DOWNLOAD_DIR=\"$HOME/B\"\n", "/home/ana/B"},
      {"XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"", "/home/ana/My \"Files\""},
      {"XDG_DOWNLOAD_DIR_OLD=\"$HOME/Old\"", std::nullopt},
      {"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"relative/dl\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$USER/dl\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/$(rm -rf ~)\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/../../tmp\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\x01\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/unterminated", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/a\" trailing", std::nullopt},
      {"XDG_DOWNLOAD_DIR=$HOME/unquoted", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Good\"\nXDG_DOWNLOAD_DIR=\"bad\"", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ParseUserDirsDownloadFolder(row.text, "/home/ana"), row.expected) << row.text;
  }
  EXPECT_EQ(ParseUserDirsDownloadFolder("XDG_DOWNLOAD_DIR=\"$HOME/D\"", ""), std::nullopt)
      << "no home to expand";
}

TEST(DownloadFolderTest, FallsBackToDownloadsInTheHomeFolder) {
  test::TempFolder home;
  const std::string config = home.File(".config");
  EXPECT_EQ(ResolveDownloadFolder(home.Path(), config), home.File("Downloads")) << "no file";
  std::filesystem::create_directories(config);
  WriteFile(config + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Transfer\u00eancias\"\n");
  EXPECT_EQ(ResolveDownloadFolder(home.Path(), config), home.File("Transfer\u00eancias"));
  WriteFile(config + "/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$OTHER/x\"\n");
  EXPECT_EQ(ResolveDownloadFolder(home.Path(), config), home.File("Downloads")) << "a refused value";
}

TEST(PartialFileTest, PartialAndFinishedNamesNeverReplaceAFile) {
  test::TempFolder folder;
  WriteFile(folder.File("a.pdf"), "keep");
  WriteFile(folder.File("a (1).pdf.part"), "someone else's");
  const DownloadName name{"a", ".pdf"};

  const std::optional<std::string> partial = ReservePartialFile(folder.Path(), name);
  ASSERT_TRUE(partial);
  EXPECT_EQ(*partial, folder.File("a (2).pdf.part")) << "free as a finished and as a partial name";
  WriteFile(*partial, "body");
  // Names taken while it downloaded are skipped at the rename.
  WriteFile(folder.File("a (2).pdf"), "arrived meanwhile");
  const std::optional<std::string> done = CompletePartialFile(*partial, folder.Path(), name);
  ASSERT_TRUE(done);
  EXPECT_EQ(*done, folder.File("a (1).pdf"));
  EXPECT_EQ(sessiontest::ReadText(*done), "body");
  EXPECT_EQ(FolderNames(folder.Path()),
            (std::vector<std::string>{"a (1).pdf", "a (1).pdf.part", "a (2).pdf", "a.pdf"}));
  EXPECT_EQ(sessiontest::ReadText(folder.File("a.pdf")), "keep");
  EXPECT_EQ(sessiontest::ReadText(folder.File("a (2).pdf")), "arrived meanwhile");

  EXPECT_FALSE(CompletePartialFile(folder.File("missing.part"), folder.Path(), name));
  EXPECT_FALSE(CompletePartialFile(*done, folder.Path(), {"../up", ""}));
  EXPECT_FALSE(ReservePartialFile("/proc/zelm-no-such-folder", name));
}

struct RecordingDownloadsView : DownloadsView {
  std::optional<Rect> indicator, panel;
  std::vector<std::string> opened, folders;
  void ShowIndicator(const Rect& rect) override { indicator = rect; }
  void HideIndicator() override { indicator.reset(); }
  void ShowPanel(const Rect& rect) override { panel = rect; }
  void HidePanel() override { panel.reset(); }
  void OpenFile(const std::string& path) override { opened.push_back(path); }
  void OpenFolderOf(const std::string& path) override { folders.push_back(path); }
};

class DownloadsTest : public ::testing::Test {
 protected:
  DownloadsTest()
      : downloads({.folder = home.File("Downloads"),
                   .status = [this](const std::u16string& text) { statuses.push_back(text); },
                   .contentRect =
                       [] {
                         return Rect{240, 0, 1240, 700};
                       }}) {
    downloads.AttachView(view);
    f.host.onDownloadRequested = [this](TabId, std::unique_ptr<DownloadTransfer> transfer) {
      downloads.Start(std::move(transfer));
    };
    tab = f.OpenTab(u"https://a.example/");
  }

  // The page of the tab starts a download, as the engine would raise it.
  std::shared_ptr<TransferRecord> Request(std::u16string url, std::u16string suggested) {
    auto record = std::make_shared<TransferRecord>();
    const PageEvents& events = f.ViewOf(tab).pageEvents;
    EXPECT_TRUE(events.downloadRequested);
    if (events.downloadRequested) {
      events.downloadRequested(std::make_unique<FakeTransfer>(std::move(url), std::move(suggested), record));
    }
    return record;
  }
  const DownloadEntry& Top() const { return downloads.Entries().front(); }

  HostFixture f;
  test::TempFolder home;
  std::vector<std::u16string> statuses;
  RecordingDownloadsView view;
  Downloads downloads;
  TabId tab = 0;
};

TEST_F(DownloadsTest, AFileIsStreamedUnderItsPartialNameAndRenamedWhenComplete) {
  EXPECT_FALSE(view.indicator) << "nothing to show before the first download";
  const auto record = Request(u"https://a.example/get?id=1", u"../Relat\u00f3rio.pdf");
  const std::string folder = home.File("Downloads");
  EXPECT_EQ(record->acceptedPath, folder + "/Relat\u00f3rio.pdf.part");
  EXPECT_TRUE(std::filesystem::exists(record->acceptedPath)) << "the partial name is taken at once";
  ASSERT_EQ(downloads.Entries().size(), 1u);
  EXPECT_EQ(Top().state, DownloadState::Running);
  ASSERT_TRUE(view.indicator);
  EXPECT_EQ(*view.indicator, PlaceDownloadIndicator({240, 0, 1240, 700}));

  record->observer({400, 1000, TransferState::Running});
  EXPECT_EQ(DownloadIndicatorText(downloads.Entries()), u"Baixando 1 arquivo \u00b7 40%");
  EXPECT_EQ(DownloadDetailText(Top()), u"400 B de 1000 B \u00b7 40%");

  WriteFile(record->acceptedPath, "pdf bytes");
  // A file of the same name appeared while it downloaded: it is kept.
  WriteFile(folder + "/Relat\u00f3rio.pdf", "mine");
  record->observer({1000, 1000, TransferState::Completed});
  EXPECT_EQ(Top().state, DownloadState::Finished);
  EXPECT_EQ(Top().path, folder + "/Relat\u00f3rio (1).pdf");
  EXPECT_EQ(sessiontest::ReadText(Top().path), "pdf bytes");
  EXPECT_EQ(sessiontest::ReadText(folder + "/Relat\u00f3rio.pdf"), "mine");
  EXPECT_EQ(FolderNames(folder), (std::vector<std::string>{"Relat\u00f3rio (1).pdf", "Relat\u00f3rio.pdf"}));
  EXPECT_EQ(statuses.back(), u"Download conclu\u00eddo: Relat\u00f3rio (1).pdf");
  EXPECT_EQ(DownloadIndicatorText(downloads.Entries()), u"Downloads (1)");

  record->observer({1000, 1000, TransferState::Cancelled});
  EXPECT_EQ(Top().state, DownloadState::Finished) << "a late report changes nothing once finished";
  EXPECT_TRUE(std::filesystem::exists(Top().path));

  downloads.Open(Top().id);
  downloads.ShowInFolder(Top().id);
  EXPECT_EQ(view.opened, std::vector<std::string>{Top().path});
  EXPECT_EQ(view.folders, std::vector<std::string>{Top().path});
}

TEST_F(DownloadsTest, CancelledAndFailedDownloadsLeaveNoPartialFileAndCanBeRetried) {
  const auto cancelled = Request(u"https://a.example/big.iso", u"");
  const auto failed = Request(u"https://a.example/other.zip", u"");
  ASSERT_EQ(downloads.Entries().size(), 2u);
  const std::uint64_t cancelledId = downloads.Entries()[1].id, failedId = downloads.Entries()[0].id;
  WriteFile(cancelled->acceptedPath, "half");
  WriteFile(failed->acceptedPath, "half");
  EXPECT_EQ(DownloadIndicatorText(downloads.Entries()), u"Baixando 2 arquivos");

  downloads.Open(cancelledId);
  EXPECT_TRUE(view.opened.empty()) << "a running download has no file to open";
  downloads.Cancel(cancelledId);
  EXPECT_EQ(cancelled->cancels, 1);
  cancelled->observer({10, 100, TransferState::Cancelled});
  failed->observer({10, 100, TransferState::Interrupted});
  EXPECT_EQ(downloads.Entries()[1].state, DownloadState::Cancelled);
  EXPECT_EQ(downloads.Entries()[0].state, DownloadState::Failed);
  EXPECT_TRUE(FolderNames(home.File("Downloads")).empty()) << "no partial file is left";
  EXPECT_EQ(statuses.back(), u"O download falhou: other.zip");

  EXPECT_TRUE(downloads.Retry(cancelledId));
  EXPECT_EQ(cancelled->restarts, 1);
  ASSERT_EQ(downloads.Entries().size(), 1u) << "the new transfer comes as a new entry";
  failed->canRestart = false;
  EXPECT_FALSE(downloads.Retry(failedId));
  EXPECT_EQ(downloads.Entries().size(), 1u) << "kept when it cannot start again";

  downloads.TogglePanel();
  EXPECT_TRUE(view.panel);
  downloads.ClearDone();
  EXPECT_TRUE(downloads.Entries().empty());
  EXPECT_FALSE(view.panel);
  EXPECT_FALSE(view.indicator) << "nothing left to show";
}

TEST_F(DownloadsTest, AnUnwritableFolderRefusesTheDownloadAndClosingEndsRunningOnes) {
  auto running = std::make_shared<TransferRecord>();
  {
    Downloads closing({.folder = home.File("Downloads"),
                       .status = [](const std::u16string&) {},
                       .contentRect =
                           [] {
                             return Rect{0, 0, 800, 600};
                           }});
    closing.Start(std::make_unique<FakeTransfer>(u"https://a.example/f.bin", u"", running));
    EXPECT_TRUE(std::filesystem::exists(running->acceptedPath));
    WriteFile(running->acceptedPath, "half");
  }  // the browser closes with the download running
  EXPECT_EQ(running->cancels, 1);
  EXPECT_FALSE(std::filesystem::exists(running->acceptedPath));

  WriteFile(home.File("blocked"), "a file where the folder should be");
  Downloads refused({.folder = home.File("blocked"),
                     .status = [this](const std::u16string& text) { statuses.push_back(text); },
                     .contentRect =
                         [] {
                           return Rect{0, 0, 800, 600};
                         }});
  auto record = std::make_shared<TransferRecord>();
  refused.Start(std::make_unique<FakeTransfer>(u"https://a.example/f.bin", u"", record));
  EXPECT_TRUE(record->acceptedPath.empty()) << "never accepted";
  EXPECT_TRUE(refused.Entries().empty());
  EXPECT_NE(statuses.back().find(u"N\u00e3o foi poss\u00edvel baixar f.bin"), std::u16string::npos);
}

TEST(DownloadPanelTest, EachStateOffersItsButtonsAndClicksReachThem) {
  std::vector<DownloadEntry> entries(4);
  const DownloadState states[] = {DownloadState::Running, DownloadState::Finished, DownloadState::Cancelled,
                                  DownloadState::Failed};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i].id = i + 1;
    entries[i].state = states[i];
  }
  const Rect content{240, 0, 1240, 700};
  const DownloadPanelLayout layout = LayoutDownloadPanel(content, entries);
  EXPECT_EQ(layout.rows, 4u);
  EXPECT_EQ(layout.panel.bottom, PlaceDownloadIndicator(content).top - 8) << "right above the indicator";
  EXPECT_EQ(layout.panel.right, content.right - 10);
  const auto actionsOf = [&](std::uint64_t id) {
    std::vector<DownloadAction> actions;
    for (const DownloadButton& b : layout.buttons) {
      if (b.id == id) actions.push_back(b.action);
    }
    return actions;
  };
  EXPECT_EQ(actionsOf(0), (std::vector<DownloadAction>{DownloadAction::Close, DownloadAction::Clear}));
  EXPECT_EQ(actionsOf(1), std::vector<DownloadAction>{DownloadAction::Cancel});
  EXPECT_EQ(actionsOf(2), (std::vector<DownloadAction>{DownloadAction::ShowInFolder, DownloadAction::Open}));
  EXPECT_EQ(actionsOf(3), std::vector<DownloadAction>{DownloadAction::Retry});
  EXPECT_EQ(actionsOf(4), std::vector<DownloadAction>{DownloadAction::Retry});
  for (const DownloadButton& b : layout.buttons) {
    EXPECT_GE(b.rect.left, 0);
    EXPECT_LE(b.rect.right, layout.panel.Width());
    const DownloadButton* hit = DownloadButtonAt(layout, b.rect.left + 2, b.rect.top + 2);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(*hit, b);
  }
  EXPECT_EQ(DownloadButtonAt(layout, 2, 2), nullptr);

  // A short window shows as many rows as fit, newest first.
  const DownloadPanelLayout small = LayoutDownloadPanel({0, 0, 600, 260}, entries);
  EXPECT_EQ(small.rows, 2u);
  EXPECT_GE(small.panel.top, 10);
}

TEST(DownloadPanelTest, SizesAreWrittenTheBrazilianWay) {
  const std::pair<std::int64_t, const char16_t*> rows[] = {
      {0, u"0 B"},           {1023, u"1023 B"},          {1536, u"1,5 KB"},
      {1048576, u"1,0 MB"},  {12900000, u"12,3 MB"},      {2147483648LL, u"2,0 GB"},
  };
  for (const auto& [bytes, text] : rows) EXPECT_EQ(ByteSizeText(bytes), text) << bytes;
}

}  // namespace
}  // namespace zelm
