// The filter lists on disk: reading them safely, the profile's lists and
// their seeding, the updater's checks before a download replaces a list,
// and the zelm-adblock checker.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/popup_stats.h"
#include "log_capture_support.h"
#include "session_test_support.h"
#include "ui/settings_popup.h"
#include "web/filter_check.h"
#include "web/filter_list_file.h"
#include "web/filter_lists.h"
#include "web/filter_updater.h"

namespace zelm {
namespace {

using sessiontest::ReadText;
using test::TempFolder;
using sessiontest::WriteText;

TEST(AdBlockListFile, RefusesWhatIsNotASmallRegularFile) {
  TempFolder folder;
  WriteText(folder.File("good.txt"), "||ads.example^\n");
  ASSERT_EQ(::mkfifo(folder.File("fifo.txt").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(folder.File("good.txt").c_str(), folder.File("link.txt").c_str()), 0);
  std::filesystem::create_directory(folder.File("folder.txt"));
  // Sparse: the size check must come before any reading.
  WriteText(folder.File("huge.txt"), "");
  std::filesystem::resize_file(folder.File("huge.txt"), kMaxFilterListBytes + 1);
  WriteText(folder.File("lines.txt"), std::string(kMaxFilterListLines + 1, '\n'));
  WriteText(folder.File("limit.txt"), std::string(kMaxFilterListLines, '\n'));

  struct Row {
    const char* file;
    FollowLinks follow;
    ListFailure failure;
    const char* text;
  };
  const Row rows[] = {
      {"good.txt", FollowLinks::No, ListFailure::None, "no error"},
      {"absent.txt", FollowLinks::No, ListFailure::Missing, "missing"},
      // and no hang waiting for a writer
      {"fifo.txt", FollowLinks::No, ListFailure::NotRegularFile, "not a regular file"},
      {"link.txt", FollowLinks::No, ListFailure::SymbolicLink, "a symbolic link"},
      {"link.txt", FollowLinks::Yes, ListFailure::None, "no error"},
      {"folder.txt", FollowLinks::No, ListFailure::NotRegularFile, "not a regular file"},
      {"huge.txt", FollowLinks::No, ListFailure::TooLarge, "larger than 64 MB"},
      {"lines.txt", FollowLinks::No, ListFailure::TooManyLines, "more than 2000000 lines"},
      {"limit.txt", FollowLinks::No, ListFailure::None, "no error"},
      {"good.txt/inside", FollowLinks::No, ListFailure::Unreadable, "Not a directory"},
  };
  for (const Row& row : rows) {
    std::string text = "stale";
    const ListFileResult read = ReadFilterListFile(folder.File(row.file), row.follow, text);
    EXPECT_EQ(read.failure, row.failure) << row.file;
    EXPECT_EQ(static_cast<bool>(read), row.failure == ListFailure::None) << row.file;
    EXPECT_EQ(ListFailureText(read), row.text) << row.file;
    if (!read) {
      EXPECT_TRUE(text.empty()) << row.file;
    }
  }
}

std::string ListOf(int rules, const char* host) {
  std::string text = "[Adblock Plus 2.0]\n! Title: test\n";
  for (int i = 0; i < rules; ++i) text += "||" + std::to_string(i) + "." + host + "^\n";
  return text;
}

TEST(AdBlockProfileLists, ConfiguredListsLoadWithTheUsersListAndTheirStatus) {
  TempFolder folder;
  const std::string data = folder.Path();
  std::filesystem::create_directory(data + "/filters");
  WriteText(data + "/filters/lists.conf",
            "# name address\n"
            "alpha http://127.0.0.1:8000/alpha.txt\n"
            "../escape http://127.0.0.1:8000/x.txt\n"
            "beta ftp://example/beta.txt\n"
            "gamma http://127.0.0.1:8000/gamma.txt\n");
  WriteText(data + "/filters/alpha.txt", ListOf(3, "alpha.example"));
  WriteText(data + "/filters/escape.txt", ListOf(3, "escape.example"));
  WriteText(data + "/adblock_custom.txt", "custom.example\n");
  ASSERT_TRUE(WriteListState(data, "alpha", FilterListState{"\"e1\"", "", 1700000000, 1700000000}));

  const std::vector<FilterListSource> sources = ReadListSources(data);
  ASSERT_EQ(sources.size(), 2u);  // the name that leaves the folder and the ftp address are skipped
  EXPECT_EQ(sources[0].name, "alpha");
  EXPECT_EQ(sources[1].name, "gamma");

  const LoadedFilterLists loaded = LoadFilterLists(data);
  ASSERT_EQ(loaded.lists.size(), 3u);
  EXPECT_EQ(loaded.lists[0].name, "alpha");
  EXPECT_EQ(loaded.lists[0].rules, 3u);
  EXPECT_EQ(loaded.lists[0].updated, 1700000000);
  EXPECT_EQ(loaded.lists[1].name, "gamma");
  EXPECT_EQ(loaded.lists[1].error, "missing");
  EXPECT_EQ(loaded.lists[2].name, "adblock_custom.txt");
  EXPECT_EQ(loaded.lists[2].rules, 1u);
  EXPECT_TRUE(loaded.engine->Decide({"https://2.alpha.example/", "", ResourceType::Script}).block);
  EXPECT_TRUE(loaded.engine->Decide({"https://custom.example/", "", ResourceType::Script}).block);
  EXPECT_FALSE(loaded.engine->Decide({"https://1.escape.example/", "", ResourceType::Script}).block);
}

TEST(AdBlockProfileLists, SeedsMissingListsFromTheSystemOnly) {
  TempFolder system, profile;
  WriteText(system.File("easylist.txt"), ListOf(2, "seeded.example"));
  WriteText(system.File("easyprivacy.txt"), ListOf(2, "private.example"));
  std::filesystem::create_directory(profile.Path() + "/filters");
  WriteText(profile.Path() + "/filters/easyprivacy.txt", ListOf(1, "mine.example"));

  SeedListsFromSystem(profile.Path(), {"/nonexistent", system.Path()}, 1800000000);
  EXPECT_EQ(ReadText(profile.Path() + "/filters/easylist.txt"), ListOf(2, "seeded.example"));
  EXPECT_EQ(ReadText(profile.Path() + "/filters/easyprivacy.txt"), ListOf(1, "mine.example"));  // kept
  EXPECT_EQ(ReadListState(profile.Path(), "easylist").updated, 1800000000);
  EXPECT_FALSE(ListUpdateDue(ReadListState(profile.Path(), "easylist"), 1800000000 + 3600));
}

// Answers queued by the test stand in for the list's web server.
class ScriptedFetcher final : public ListFetcher {
 public:
  void Fetch(const ListFetchRequest& request, std::function<void(ListFetchResponse)> done) override {
    requests.push_back(request);
    pending.push_back(std::move(done));
  }
  void Answer(ListFetchResponse response) {
    ASSERT_FALSE(pending.empty());
    auto done = std::move(pending.front());
    pending.pop_front();
    done(std::move(response));
  }
  std::vector<ListFetchRequest> requests;
  std::deque<std::function<void(ListFetchResponse)>> pending;
};

struct UpdaterFixture {
  UpdaterFixture() {
    std::filesystem::create_directory(folder.Path() + "/filters");
    WriteText(folder.Path() + "/filters/lists.conf", "alpha http://127.0.0.1:8000/alpha.txt\n");
    WriteText(ListPath(), ListOf(40, "old.example"));
    EXPECT_TRUE(
        WriteListState(folder.Path(), "alpha", FilterListState{"\"v1\"", "Mon, 01 Jan 2024 00:00:00 GMT", 1000, 1000}));
  }
  std::string ListPath() const { return folder.Path() + "/filters/alpha.txt"; }
  // Runs one update round answered with `response`; returns how many
  // replacements were reported.
  int UpdateWith(ListFetchResponse response) {
    int replaced = 0;
    updater.UpdateDue(folder.Path(), now, [this] { return now; }, [&replaced] { ++replaced; });
    fetcher.Answer(std::move(response));
    return replaced;
  }
  TempFolder folder;
  ScriptedFetcher fetcher;
  FilterListUpdater updater{fetcher};
  std::int64_t now = 1000 + kListUpdateIntervalSeconds;
};

TEST(AdBlockUpdater, GoodListReplacesTheOldOneAndRecordsItsVersion) {
  UpdaterFixture f;
  const std::string fresh = ListOf(42, "new.example");
  EXPECT_EQ(f.UpdateWith({200, fresh, "\"v2\"", "Tue, 02 Jan 2024 00:00:00 GMT", true}), 1);
  ASSERT_EQ(f.fetcher.requests.size(), 1u);
  EXPECT_EQ(f.fetcher.requests[0].url, "http://127.0.0.1:8000/alpha.txt");
  EXPECT_EQ(f.fetcher.requests[0].ifNoneMatch, "\"v1\"");
  EXPECT_EQ(f.fetcher.requests[0].ifModifiedSince, "Mon, 01 Jan 2024 00:00:00 GMT");
  EXPECT_EQ(ReadText(f.ListPath()), fresh);
  const FilterListState state = ReadListState(f.folder.Path(), "alpha");
  EXPECT_EQ(state.etag, "\"v2\"");
  EXPECT_EQ(state.updated, f.now);
  // Not due again until four days later.
  f.updater.UpdateDue(f.folder.Path(), f.now + 60, [] { return 0; }, nullptr);
  EXPECT_EQ(f.fetcher.requests.size(), 1u);
}

TEST(AdBlockUpdater, BadDownloadsKeepTheOldListByteForByte) {
  const std::string good = ListOf(42, "new.example");
  struct Row {
    const char* name;
    ListFetchResponse response;
  };
  const Row rows[] = {
      {"cut in the middle of a line", {200, good.substr(0, good.size() - 5), "", "", true}},
      {"announced length not reached", {200, good, "", "", false}},
      {"half the rules", {200, ListOf(20, "new.example"), "", "", true}},
      {"an HTML error page", {200, "<html><body>Service unavailable</body></html>\n", "", "", true}},
      {"binary garbage", {200, std::string("\x00\x01\x02||x.example^\n", 16), "", "", true}},
      {"empty", {200, "", "", "", true}},
      {"server error", {503, good, "", "", true}},
      {"no answer", {0, "", "", "", false}},
      {"too many lines", {200, std::string(kMaxFilterListLines + 1, '\n'), "", "", true}},
  };
  for (const Row& row : rows) {
    UpdaterFixture f;
    const std::string before = ReadText(f.ListPath());
    EXPECT_EQ(f.UpdateWith(row.response), 0) << row.name;
    EXPECT_EQ(ReadText(f.ListPath()), before) << row.name;
    EXPECT_EQ(ReadListState(f.folder.Path(), "alpha").etag, "\"v1\"") << row.name;
  }
}

TEST(AdBlockUpdater, NotModifiedChangesOnlyTheCheckTime) {
  UpdaterFixture f;
  const std::string before = ReadText(f.ListPath());
  EXPECT_EQ(f.UpdateWith({304, "", "", "", true}), 0);
  EXPECT_EQ(ReadText(f.ListPath()), before);
  const FilterListState state = ReadListState(f.folder.Path(), "alpha");
  EXPECT_EQ(state.etag, "\"v1\"");
  EXPECT_EQ(state.updated, 1000);
  EXPECT_EQ(state.checked, f.now);
}

// Nobody is shown what goes wrong while lists are seeded and updated in the
// background; each failure leaves one line in the log with its cause.
TEST(AdBlockListFailures, EachIsLoggedWithItsCause) {
  const std::string invalid = std::strerror(EINVAL);
  const std::string good = ListOf(42, "new.example");
  // A folder where a file of the list should be makes its write fail.
  const auto folderInPlace = [](const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
  };
  struct Row {
    const char* name;
    std::function<void(UpdaterFixture&, const std::string& system)> provoke;
    std::string line;  // "$DATA" and "$SYSTEM" stand for the two folders
  };
  const Row rows[] = {
      {"a state after not modified",
       [&](UpdaterFixture& f, const std::string&) {
         folderInPlace(f.folder.Path() + "/filters/alpha.state");
         f.UpdateWith({304, "", "", "", true});
       },
       "zelm: cannot record the state of the filter list alpha in $DATA/filters: " + invalid},
      {"a state after a replaced list",
       [&](UpdaterFixture& f, const std::string&) {
         folderInPlace(f.folder.Path() + "/filters/alpha.state");
         EXPECT_EQ(f.UpdateWith({200, good, "", "", true}), 1);
       },
       "zelm: cannot record the state of the filter list alpha in $DATA/filters: " + invalid},
      {"a refused download",
       [&](UpdaterFixture& f, const std::string&) {
         f.UpdateWith({503, good, "", "", true});
       },
       "zelm: cannot update the filter list alpha: HTTP status 503"},
      {"a list that cannot be written",
       [&](UpdaterFixture& f, const std::string&) {
         folderInPlace(f.ListPath());
         EXPECT_EQ(f.UpdateWith({200, good, "", "", true}), 0);
       },
       "zelm: cannot update the filter list alpha: cannot write the list: " + invalid},
      {"a system copy that cannot be read",
       [&](UpdaterFixture& f, const std::string& system) {
         std::filesystem::remove(f.ListPath());
         std::filesystem::create_directory(system + "/first");
         std::filesystem::create_directories(system + "/first/alpha.txt");
         std::filesystem::create_directory(system + "/second");
         WriteText(system + "/second/alpha.txt", good);
         SeedListsFromSystem(f.folder.Path(), {system + "/first", system + "/second"}, f.now);
         EXPECT_EQ(ReadText(f.ListPath()), good) << "the next folder's copy is taken";
       },
       "zelm: cannot read the system's filter list $SYSTEM/first/alpha.txt: not a regular file"},
      {"the state of a seeded list",
       [&](UpdaterFixture& f, const std::string& system) {
         std::filesystem::remove(f.ListPath());
         folderInPlace(f.folder.Path() + "/filters/alpha.state");
         WriteText(system + "/alpha.txt", good);
         SeedListsFromSystem(f.folder.Path(), {system}, f.now);
         EXPECT_EQ(ReadText(f.ListPath()), good);
       },
       "zelm: cannot record the state of the filter list alpha in $DATA/filters: " + invalid},
      {"nothing when all went well",
       [&](UpdaterFixture& f, const std::string& system) {
         EXPECT_EQ(f.UpdateWith({200, good, "", "", true}), 1);
         f.now += kListUpdateIntervalSeconds;
         f.UpdateWith({304, "", "", "", true});
         std::filesystem::remove(f.ListPath());
         WriteText(system + "/alpha.txt", good);
         SeedListsFromSystem(f.folder.Path(), {system + "/missing", system}, f.now);
       },
       ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UpdaterFixture f;
    TempFolder system;
    test::LogLines log;
    row.provoke(f, system.Path());
    std::string line = row.line;
    for (const auto& [name, folder] : {std::pair{"$DATA", f.folder.Path()}, std::pair{"$SYSTEM", system.Path()}}) {
      if (const auto at = line.find(name); at != std::string::npos)
        line.replace(at, std::string_view(name).size(), folder);
    }
    EXPECT_EQ(log.lines, line.empty() ? std::vector<std::string>{} : std::vector<std::string>{line});
  }
}

TEST(AdBlockProfileLists, SettingsLineNamesListsRulesAndLastUpdate) {
  const std::vector<FilterListStatus> lists = {
      {"easylist", 52310, 1797120000, ""},  // 2026-12-13 UTC
      {"easyprivacy", 0, 0, "missing"},
      {"adblock_custom.txt", 0, 0, "missing"},
  };
  EXPECT_EQ(FormatAdblockLists(lists), u"easylist 52310 regras (13/12/2026)  \u00B7  easyprivacy indispon\u00EDvel");
  EXPECT_EQ(FormatAdblockLists({{"adblock_custom.txt", 3, 0, ""}}), u"adblock_custom.txt 3 regras");
  EXPECT_EQ(FormatAdblockLists({}), u"");
}

TEST(AdBlockChecker, PrintsEachDecisionAndASummary) {
  TempFolder folder;
  WriteText(folder.File("list.txt"), "||ads.example^$third-party\n@@||ads.example/ok.js\n");
  std::istringstream in(
      "{\"url\":\"https://ads.example/a.js\",\"frameUrl\":\"https://news.example/\",\"type\":\"script\",\"extra\":[1]}\n"
      "not json\n"
      "{\"url\":\"https://ads.example/ok.js\",\"frameUrl\":\"https://news.example/\",\"type\":\"script\"}\n"
      "{\"frameUrl\":\"https://news.example/\"}\n"
      "\n"
      "{\"url\":\"https://ads.example/a.js\",\"frameUrl\":\"https://ads.example/\",\"type\":\"script\"}\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunFilterCheck({folder.File("list.txt")}, in, out, err), 0);
  std::istringstream lines(out.str());
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "block\t||ads.example^$third-party");
  EXPECT_EQ(got[1], "allow\t@@||ads.example/ok.js");
  EXPECT_EQ(got[2], "allow\t");
  EXPECT_TRUE(got[3].starts_with("requests=3 median_ns=")) << got[3];
  EXPECT_NE(got[3].find(" p99_ns="), std::string::npos);
  EXPECT_NE(err.str().find("line 2: "), std::string::npos) << err.str();
  EXPECT_NE(err.str().find("line 4: "), std::string::npos) << err.str();

  std::istringstream none;
  std::ostringstream out2, err2;
  EXPECT_EQ(RunFilterCheck({folder.File("absent.txt")}, none, out2, err2), 2);
  EXPECT_NE(err2.str().find("missing"), std::string::npos);
}

}  // namespace
}  // namespace zelm
