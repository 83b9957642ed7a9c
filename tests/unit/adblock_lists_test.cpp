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
#include <random>
#include <chrono>
#include <sstream>

#include "app/browser_app.h"
#include "app/popup_stats.h"
#include "app_test_support.h"
#include "fake_web_engine.h"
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
            "alpha https://lists.example/alpha.txt\n"
            "../escape https://lists.example/x.txt\n"
            "beta ftp://example/beta.txt\n"
            "clear http://lists.example/clear.txt\n"
            "alpha https://lists.example/again.txt\n"
            "gamma https://lists.example/gamma.txt\n"
            "local http://127.0.0.1:8080/local.txt\n"
            "disguised http://127.0.0.1.evil.example/list.txt\n"
            "userinfo http://127.0.0.1:80@lists.example/list.txt\n"
            "late http://lists.example/late.txt\n"
            "late https://lists.example/late.txt\n");
  WriteText(data + "/filters/alpha.txt", ListOf(3, "alpha.example"));
  WriteText(data + "/filters/escape.txt", ListOf(3, "escape.example"));
  // Fetched over the clear address before: never used once it is refused.
  WriteText(data + "/filters/clear.txt", ListOf(3, "clear.example"));
  WriteText(data + "/adblock_custom.txt", "custom.example\n");
  ASSERT_TRUE(WriteListState(data, "alpha", FilterListState{"\"e1\"", "", 1700000000, 1700000000}));

  std::vector<RefusedListSource> refused;
  const std::vector<FilterListSource> sources = ReadListSources(data, &refused);
  // A server on this machine may be asked in the clear.
  ASSERT_EQ(sources.size(), 4u);
  EXPECT_EQ(sources[0].name, "alpha");
  EXPECT_EQ(sources[1].name, "gamma");
  EXPECT_EQ(sources[2].name, "local");
  EXPECT_EQ(sources[3].name, "late");
  ASSERT_EQ(refused.size(), 7u);
  EXPECT_EQ(refused[0].problem, ListSourceProblem::BadName);
  EXPECT_EQ(refused[1].problem, ListSourceProblem::BadAddress);
  EXPECT_EQ(refused[2].name, "clear");
  EXPECT_EQ(refused[2].problem, ListSourceProblem::InsecureAddress);
  EXPECT_EQ(refused[3].problem, ListSourceProblem::Repeated);
  EXPECT_EQ(refused[4].name, "disguised");
  EXPECT_EQ(refused[4].problem, ListSourceProblem::InsecureAddress);
  EXPECT_EQ(refused[5].name, "userinfo");
  EXPECT_EQ(refused[5].problem, ListSourceProblem::InsecureAddress) << "the user part hid where the list comes from";
  EXPECT_EQ(refused[6].name, "late");

  const LoadedFilterLists loaded = LoadFilterLists(data);
  ASSERT_EQ(loaded.lists.size(), 9u);
  EXPECT_EQ(loaded.lists[0].name, "alpha");
  EXPECT_EQ(loaded.lists[0].counts.rules, 3u);
  EXPECT_EQ(loaded.lists[0].made, 1700000000);  // no header date: its last change
  EXPECT_EQ(loaded.lists[1].name, "gamma");
  EXPECT_EQ(loaded.lists[1].error, "missing");
  EXPECT_EQ(loaded.lists[2].name, "local");
  EXPECT_EQ(loaded.lists[3].name, "late");
  EXPECT_FALSE(loaded.lists[3].refused);
  // The refused lines, as the settings popup and the window's notice read
  // them; "late" is in use by its second line and is not among them.
  EXPECT_EQ(loaded.lists[4].name, "beta");
  EXPECT_TRUE(loaded.lists[4].refused);
  EXPECT_EQ(loaded.lists[5].name, "clear");
  EXPECT_TRUE(loaded.lists[5].refused);
  EXPECT_EQ(loaded.lists[5].error, "the address is not https");
  EXPECT_EQ(loaded.lists[6].name, "disguised");
  EXPECT_EQ(loaded.lists[7].name, "userinfo");
  EXPECT_EQ(loaded.lists[8].name, "adblock_custom.txt");
  EXPECT_EQ(loaded.lists[8].counts.rules, 1u);
  EXPECT_TRUE(loaded.engine->Decide({"https://2.alpha.example/", "", ResourceType::Script}).block);
  EXPECT_TRUE(loaded.engine->Decide({"https://custom.example/", "", ResourceType::Script}).block);
  EXPECT_TRUE(loaded.engine->Decide({"https://doubleclick.net/", "https://news.example/", ResourceType::Script}).block)
      << "the built-in list";
  EXPECT_FALSE(loaded.engine->Decide({"https://1.escape.example/", "", ResourceType::Script}).block);
  EXPECT_FALSE(loaded.engine->Decide({"https://1.clear.example/", "", ResourceType::Script}).block);
}

TEST(AdBlockProfileLists, HeaderDateIsReadInEasyListsForm) {
  struct Row {
    const char* text;
    std::int64_t date;
  };
  const Row rows[] = {
      {"[Adblock Plus 2.0]\n! Version: 202501041210\n! Last modified: 04 Jan 2025 12:10 UTC\n||a.example^\n",
       1735992600},
      {"! Title: x\n!Last Modified: 29 feb 2024 00:00 UTC\n", 1709164800},
      {"[Adblock Plus 2.0]\n! Last modified: %timestamp%\n", 0},  // the template the packages ship
      {"! Last modified: 31 Feb 2024 10:00 UTC\n", 0},
      {"! Last modified: 04 Jan 2025 25:10 UTC\n", 0},
      {"||a.example^\n! Last modified: 04 Jan 2025 12:10 UTC\n", 0},  // not in the header
      {"", 0},
  };
  for (const Row& row : rows) EXPECT_EQ(ListHeaderDate(row.text), row.date) << row.text;
}

// A copy from the system's package keeps the date its content was made, so
// the first check after start asks for a new one when it is old; a fresh
// copy waits like any list.
TEST(AdBlockProfileLists, SeededListKeepsTheDateItWasMade) {
  const std::int64_t now = 1800000000;
  TempFolder system, profile;
  WriteText(system.File("easylist.txt"), "[Adblock Plus 2.0]\n! Last modified: 04 Jan 2025 12:10 UTC\n||s.example^\n");
  // No date in the header: the file's own time.
  WriteText(system.File("easyprivacy.txt"), ListOf(2, "private.example"));
  const auto fileTime = std::chrono::file_clock::from_sys(std::chrono::sys_seconds{std::chrono::seconds{now - 86400}});
  std::filesystem::last_write_time(system.File("easyprivacy.txt"), fileTime);

  SeedListsFromSystem(profile.Path(), {"/nonexistent", system.Path()}, now);
  const FilterListState easylist = ReadListState(profile.Path(), "easylist");
  EXPECT_EQ(easylist.updated, 1735992600);
  EXPECT_TRUE(ListUpdateDue(easylist, 1735992600, now)) << "a copy older than the interval is asked for at once";
  const FilterListState easyprivacy = ReadListState(profile.Path(), "easyprivacy");
  EXPECT_EQ(easyprivacy.updated, now - 86400);
  EXPECT_FALSE(ListUpdateDue(easyprivacy, now - 86400, now + 3600));
  EXPECT_TRUE(ListUpdateDue(easyprivacy, now - 86400, now - 86400 + kListUpdateIntervalSeconds));
  const LoadedFilterLists loaded = LoadFilterLists(profile.Path());
  EXPECT_EQ(loaded.lists[0].made, 1735992600);
  EXPECT_EQ(loaded.lists[1].made, now - 86400);

  // A copy an older version recorded as checked when it was copied: no
  // server has answered for it, so its own age counts, a day after the check.
  const FilterListState recordedFresh{"", "", now, now};
  EXPECT_FALSE(ListUpdateDue(recordedFresh, 1735992600, now + 3600));
  EXPECT_TRUE(ListUpdateDue(recordedFresh, 1735992600, now + kStaleListRecheckSeconds));
  EXPECT_FALSE(ListUpdateDue(FilterListState{"\"v1\"", "", now, now}, 1735992600, now + kStaleListRecheckSeconds))
      << "once a server answered, the interval alone counts";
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
    WriteText(folder.Path() + "/filters/lists.conf", "alpha https://127.0.0.1:8000/alpha.txt\n");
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
  EXPECT_EQ(f.fetcher.requests[0].url, "https://127.0.0.1:8000/alpha.txt");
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

// Bytes that a broken or hostile download could be: random bytes, random
// printable text, single characters a line (which used to become rules
// blocking every request).
std::string RandomBytes(std::size_t size, bool printable) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(printable ? 32 + random() % 95 : random() % 256);
  bytes.back() = '\n';
  if (printable) {
    for (std::size_t at = 40; at < size; at += 41) bytes[at] = '\n';
  }
  return bytes;
}

TEST(AdBlockUpdater, BadDownloadsKeepTheOldListByteForByte) {
  using Kind = ListUpdateFailure::Kind;
  const std::string good = ListOf(42, "new.example");
  std::string letters = "[Adblock Plus 2.0]\n";
  for (int i = 0; i < 100; ++i) letters += std::string(1, static_cast<char>('a' + i % 26)) + "\n";
  struct Row {
    const char* name;
    ListFetchResponse response;
    Kind kind;
  };
  const Row rows[] = {
      {"cut in the middle of a line", {200, good.substr(0, good.size() - 5), "", "", true}, Kind::NotAList},
      {"cut at a line, a fifth of it left",
       {200, good.substr(0, good.find('\n', good.size() / 5) + 1), "", "", true},
       Kind::TooFewRules},
      {"announced length not reached", {200, good, "", "", false}, Kind::Incomplete},
      {"half the rules", {200, ListOf(20, "new.example"), "", "", true}, Kind::TooFewRules},
      {"an HTML error page", {200, "<html><body>Service unavailable</body></html>\n", "", "", true}, Kind::NotAList},
      {"an HTML page after blank lines", {200, "\n\n  <!DOCTYPE html>\n<p>moved</p>\n", "", "", true}, Kind::NotAList},
      {"binary garbage", {200, std::string("\x00\x01\x02||x.example^\n", 16), "", "", true}, Kind::NotAList},
      {"random bytes", {200, RandomBytes(64 * 1024, false), "", "", true}, Kind::NotAList},
      {"random text without a header", {200, RandomBytes(64 * 1024, true), "", "", true}, Kind::NotAList},
      {"single letters under a header", {200, letters, "", "", true}, Kind::NotAList},
      {"rules without a header or a comment", {200, good.substr(good.find("||")), "", "", true}, Kind::NotAList},
      {"a list of another size altogether", {200, ListOf(20000, "new.example"), "", "", true}, Kind::TooManyRules},
      {"empty", {200, "", "", "", true}, Kind::NotAList},
      {"server error", {503, good, "", "", true}, Kind::HttpStatus},
      {"no answer", {0, "", "", "", false}, Kind::NoAnswer},
      {"too many lines", {200, std::string(kMaxFilterListLines + 1, '\n'), "", "", true}, Kind::TooManyLines},
  };
  for (const Row& row : rows) {
    UpdaterFixture f;
    const std::string before = ReadText(f.ListPath());
    EXPECT_EQ(f.UpdateWith(row.response), 0) << row.name;
    EXPECT_EQ(ReadText(f.ListPath()), before) << row.name;
    EXPECT_EQ(ReadListState(f.folder.Path(), "alpha").etag, "\"v1\"") << row.name;
    ASSERT_EQ(f.updater.Failures().size(), 1u) << row.name;
    const auto& [name, failure] = *f.updater.Failures().begin();
    EXPECT_EQ(name, "alpha") << row.name;
    EXPECT_EQ(failure.kind, row.kind) << row.name;
    EXPECT_EQ(failure.when, f.now) << row.name;
  }
}

TEST(AdBlockUpdater, ALaterGoodUpdateClearsTheFailure) {
  UpdaterFixture f;
  EXPECT_EQ(f.UpdateWith({503, "", "", "", true}), 0);
  EXPECT_EQ(f.updater.Failures().count("alpha"), 1u);
  f.now += 3600;  // the failed check recorded no time: asked again
  EXPECT_EQ(f.UpdateWith({200, ListOf(42, "new.example"), "\"v2\"", "", true}), 1);
  EXPECT_TRUE(f.updater.Failures().empty());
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

FilterListStatus Status(const char* name, std::size_t rules, std::int64_t made, const char* error = "") {
  FilterListStatus status;
  status.name = name;
  status.counts.rules = rules;
  status.made = made;
  status.error = error;
  return status;
}

TEST(AdBlockProfileLists, SettingsLinesNameListsRulesAgeAndWhyAnUpdateFailed) {
  const std::int64_t now = 1797120000 + 3 * 86400 + 600;  // three days after 2026-12-13
  FilterListStatus easylist = Status("easylist", 52000, 1797120000);
  easylist.counts.cosmetic.hide = 300;
  easylist.counts.cosmetic.unhide = 10;
  FilterListStatus refused = Status("clear", 0, 0, "the address is not https");
  refused.refused = true;
  const std::vector<FilterListStatus> lists = {
      easylist,
      Status("easyprivacy", 0, 0, "missing"),
      refused,
      Status("adblock_custom.txt", 0, 0, "missing"),
  };
  ListUpdateFailure failure;
  failure.kind = ListUpdateFailure::Kind::HttpStatus;
  failure.number = 503;
  EXPECT_EQ(
      FormatAdblockLists(lists, {{"easylist", failure}}, now),
      (std::vector<std::u16string>{u"easylist: 52310 regras, de 13/12/2026 (h\u00E1 3 dias)",
                                   u"  atualiza\u00E7\u00E3o falhou: o servidor respondeu 503",
                                   u"easyprivacy: indispon\u00EDvel", u"clear: recusada: endere\u00E7o sem https"}));
  EXPECT_EQ(FormatAdblockLists({Status("easylist", 5, now - 100)}, {}, now),
            (std::vector<std::u16string>{u"easylist: 5 regras, de 16/12/2026 (de hoje)"}));
  EXPECT_EQ(FormatAdblockLists({Status("adblock_custom.txt", 3, 0)}, {}, now),
            (std::vector<std::u16string>{u"adblock_custom.txt: 3 regras"}));
  EXPECT_TRUE(FormatAdblockLists({}, {}, now).empty());
  EXPECT_EQ(FilterListRefusedNotice(refused), u"Lista de filtros clear recusada: endere\u00E7o sem https");
  failure.kind = ListUpdateFailure::Kind::TooFewRules;
  failure.number = 20;
  failure.before = 40;
  EXPECT_EQ(FilterListUpdateNotice("easylist", failure),
            u"Lista de filtros easylist n\u00E3o foi atualizada: poucas regras (20, antes 40)");
}

std::vector<std::string> Lines(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> got;
  while (std::getline(lines, line)) got.push_back(line);
  return got;
}

FilterCheckOptions Options(const std::vector<std::string>& arguments) {
  std::string error;
  const std::optional<FilterCheckOptions> options = ParseFilterCheckArguments(arguments, error);
  EXPECT_TRUE(options.has_value()) << error;
  return options.value_or(FilterCheckOptions{});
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
  EXPECT_EQ(RunFilterCheck(Options({folder.File("list.txt")}), in, out, err), 0);
  const std::vector<std::string> got = Lines(out.str());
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
  EXPECT_EQ(RunFilterCheck(Options({folder.File("absent.txt")}), none, out2, err2), 2);
  EXPECT_NE(err2.str().find("missing"), std::string::npos);
}

// The checker decides as the browser does: with the built-in list and its
// telemetry rules unless told otherwise, and a crawl's "document" lines as
// the frames they are.
TEST(AdBlockChecker, DecidesAsTheBrowserDoes) {
  TempFolder folder;
  WriteText(folder.File("list.txt"),
            "[Adblock Plus 2.0]\n||frames.example^$subdocument\n@@||segment.com/ok.js\nx\n*\n");
  const std::string requests =
      "{\"url\":\"https://cdn.segment.com/analytics.js\",\"frameUrl\":\"https://shop.example/\",\"type\":\"script\"}\n"
      "{\"url\":\"https://cdn.segment.com/ok.js\",\"frameUrl\":\"https://shop.example/\",\"type\":\"script\"}\n"
      "{\"url\":\"https://play.google.com/log?x\",\"frameUrl\":\"https://shop.example/\",\"type\":\"xhr\"}\n"
      "{\"url\":\"https://frames.example/f\",\"frameUrl\":\"https://frames.example/f\",\"type\":\"document\"}\n";
  struct Row {
    std::vector<std::string> flags;
    std::vector<std::string> decisions;
  };
  const Row rows[] = {
      {{},
       {"block\t||cdn.segment.com^", "allow\t@@||segment.com/ok.js", "block\tplay.google.com/log",
        "block\t||frames.example^$subdocument"}},
      {{"--no-ultra-light"},
       {"block\t||cdn.segment.com^", "allow\t@@||segment.com/ok.js", "allow\t",
        "block\t||frames.example^$subdocument"}},
      {{"--no-builtin"}, {"allow\t", "allow\t", "allow\t", "block\t||frames.example^$subdocument"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = row.flags;
    arguments.push_back(folder.File("list.txt"));
    std::istringstream in(requests);
    std::ostringstream out, err;
    EXPECT_EQ(RunFilterCheck(Options(arguments), in, out, err), 0);
    std::vector<std::string> got = Lines(out.str());
    ASSERT_EQ(got.size(), 5u) << out.str();
    got.pop_back();
    EXPECT_EQ(got, row.decisions) << (row.flags.empty() ? "default" : row.flags[0]);
    // Each list's rules and what it skipped: the lone letter and the bare
    // star as too generic.
    EXPECT_NE(err.str().find("list=" + folder.File("list.txt") + " rules=2 cosmetic=0 unsupported=0 too_generic=2"),
              std::string::npos)
        << err.str();
  }
}

TEST(AdBlockChecker, PrintsTheSelectorsOfAFrame) {
  TempFolder folder;
  WriteText(folder.File("list.txt"),
            "##.ad-banner\n###top-ad\n##[data-ad-slot]\nnews.example##.sponsored\nnews.example#@#.ad-banner\n"
            "news.example#?#.x:has-text(Ad)\n");
  struct Row {
    std::vector<std::string> question;
    std::vector<std::string> selectors;
  };
  const Row rows[] = {
      {{"shop.example"}, {"[data-ad-slot]"}},
      {{"shop.example", "ad-banner", "#top-ad", ".other"}, {"#top-ad", ".ad-banner", "[data-ad-slot]"}},
      {{"www.news.example", ".ad-banner", "#top-ad"}, {"#top-ad", ".sponsored", "[data-ad-slot]"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = {"--no-builtin", folder.File("list.txt"), "--cosmetic"};
    arguments.insert(arguments.end(), row.question.begin(), row.question.end());
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(RunFilterCheck(Options(arguments), in, out, err), 0);
    EXPECT_EQ(Lines(out.str()), row.selectors) << row.question[0];
    EXPECT_NE(err.str().find("cosmetic=5 unsupported=0 too_generic=0 cosmetic_extended=1"), std::string::npos)
        << err.str();
  }
  // The same questions a line each.
  std::istringstream in("shop.example ad-banner\nwww.news.example ad-banner\n\n");
  std::ostringstream out, err;
  EXPECT_EQ(RunFilterCheck(Options({"--no-builtin", folder.File("list.txt"), "--cosmetic-lines"}), in, out, err), 0);
  EXPECT_EQ(Lines(out.str()),
            (std::vector<std::string>{".ad-banner\t[data-ad-slot]", ".sponsored\t[data-ad-slot]", ""}));
}

TEST(AdBlockChecker, CommandLineNamesItsDefaultAndRefusesWhatItDoesNotKnow) {
  std::string error;
  EXPECT_FALSE(ParseFilterCheckArguments({"--help"}, error));
  EXPECT_TRUE(error.empty());
  const std::string usage = kFilterCheckUsage;
  EXPECT_NE(usage.find("--no-builtin"), std::string::npos);
  EXPECT_NE(usage.find("built-in"), std::string::npos);
  EXPECT_NE(usage.find("--cosmetic HOST"), std::string::npos);
  EXPECT_FALSE(ParseFilterCheckArguments({"--frobnicate", "list.txt"}, error));
  EXPECT_EQ(error, "unknown option --frobnicate");
  EXPECT_FALSE(ParseFilterCheckArguments({"--no-builtin"}, error));
  EXPECT_EQ(error, "no list to check");
  EXPECT_FALSE(ParseFilterCheckArguments({"list.txt", "--cosmetic"}, error));
  const FilterCheckOptions options = Options({"a.txt", "b.txt", "--cosmetic", "x.example", "ad", "#top"});
  EXPECT_EQ(options.lists, (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(options.builtIn);
  EXPECT_TRUE(options.ultraLight);
  EXPECT_EQ(options.cosmeticHost, "x.example");
  EXPECT_EQ(options.cosmeticKeys, (std::vector<std::string>{"ad", "#top"}));
}

// The notice line follows the lists: a lists.conf line without https is
// said while it stands, a download that is no list while the old copy
// stays in use, and a server out of reach only in the settings popup.
TEST(AdBlockNotices, RefusedListsAndDownloadsThatAreNoListAreSaidUntilTheCauseIsGone) {
  TempFolder folder;
  const std::string data = folder.Path() + "/zelm_userdata";
  std::filesystem::create_directories(data + "/filters");
  WriteText(data + "/filters/lists.conf",
            "alpha https://lists.example/alpha.txt\nbeta http://lists.example/beta.txt\n");
  WriteText(data + "/filters/alpha.txt", ListOf(40, "old.example"));
  ASSERT_TRUE(WriteListState(data, "alpha", FilterListState{"\"v1\"", "", 1000, 1000}));
  fake::FakeEngine engine;
  apptest::FakeShellWindow window;
  apptest::FakeDialogs dialogs;
  apptest::FakeCommandBarView commandBar;
  apptest::FakeSettingsPopupView settingsView;
  ScriptedFetcher fetcher;
  SteadyNanos now = 1;
  BrowserApp app(ParseLaunchOptions("", folder.Path()), DeriveDataPaths(folder.Path()),
                 {engine, window, nullptr, [&now] { return now; }, [] { return MemoryStats{}; }, dialogs, commandBar,
                  settingsView, &fetcher});
  app.Start();
  app.Host().Blocker().WaitForLists();
  const auto texts = [&app] {
    std::vector<std::u16string> shown;
    for (const Notices::Entry* entry : app.GetNotices().Visible()) shown.push_back(entry->notice.text);
    return shown;
  };
  const std::u16string betaRefused = u"Lista de filtros beta recusada: endere\u00E7o sem https";

  app.OnStatsTimer();  // the lists have loaded: the first check asks for alpha
  EXPECT_EQ(texts(), std::vector<std::u16string>{betaRefused});
  ASSERT_EQ(fetcher.requests.size(), 1u);
  fetcher.Answer({503, "", "", "", true});
  app.OnStatsTimer();
  EXPECT_EQ(texts(), std::vector<std::u16string>{betaRefused}) << "a server error only delays the update";

  const auto checkAgain = [&](ListFetchResponse response) {
    now += 3'600'000'000'000;  // the hourly look at the lists
    const std::size_t asked = fetcher.requests.size();
    app.OnStatsTimer();
    ASSERT_EQ(fetcher.requests.size(), asked + 1);
    fetcher.Answer(std::move(response));
    app.OnStatsTimer();
  };
  checkAgain({200, "<html><body>Service unavailable</body></html>\n", "", "", true});
  const std::vector<std::u16string> refusedDownload = texts();
  ASSERT_EQ(refusedDownload.size(), 2u);
  EXPECT_NE(refusedDownload[1].find(u"alpha"), std::u16string::npos)
      << std::string(refusedDownload[1].begin(), refusedDownload[1].end());
  EXPECT_EQ(ReadText(data + "/filters/alpha.txt"), ListOf(40, "old.example")) << "the old copy stays in use";

  checkAgain({200, ListOf(42, "new.example"), "\"v2\"", "", true});
  EXPECT_EQ(texts(), std::vector<std::u16string>{betaRefused}) << "a good list ends the refused download's notice";

  WriteText(data + "/filters/lists.conf", "alpha https://lists.example/alpha.txt\n");
  app.Host().Blocker().LoadInBackground(data, {}, 0);
  app.Host().Blocker().WaitForLists();
  app.OnStatsTimer();
  EXPECT_TRUE(texts().empty()) << "the http line is gone from lists.conf";
}

}  // namespace
}  // namespace zelm
