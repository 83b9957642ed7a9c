// Nothing of a session that cannot be loaded is lost: it is moved aside
// byte for byte before the first-run content takes its place, and the
// limits refuse what would exhaust memory before it is parsed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/launch_content.h"
#include "base/log.h"
#include "base/utf.h"
#include "model/json_reader.h"
#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

using sessiontest::FolderEntries;
using sessiontest::ReadText;
using test::TempFolder;
using sessiontest::WriteText;

// A fixed time for the launches, so that the name of the kept copy can be worked out in advance.
constexpr std::time_t kWhen = 1'800'000'000;

std::string ValidSessionText() {
  BrowserState m;
  m.AddTab(m.AddSpace(u"Work"), u"Docs", u"https://example.com/", false);
  return FormatSessionText(m, AppSettings{});
}

// The session text padded with trailing spaces to exactly `size` bytes.
std::string PaddedTo(std::size_t size) {
  // JSON allows spaces after the document, so the padding changes nothing but the size. resize
  // would cut the text if `size` were smaller than it, so callers pass sizes near the limit.
  std::string text = ValidSessionText();
  text.resize(size, ' ');
  return text;
}

// Builds the expected name of a copy in local time, so the comparison holds in whatever time zone
// the tests run. The stamp has 8 digits, a hyphen and 6 digits, 15 characters in all, which fits
// the buffer.
std::string KeptNameFor(const std::string& path, std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return path + ".unreadable-" + stamp;
}

// Gives each test its own data folder and runs whole launches on it. `paths` is initialized from
// `dir`, so `dir` has to stay declared before it.
class KeepTest : public ::testing::Test {
 protected:
  LaunchContent Launch(std::time_t when = kWhen) {
    // A test may launch several times. Without the reset, a launch would start from the model the
    // one before it had filled. The settings are not reset and carry over.
    state = {};
    return FillModelForLaunch(ParseLaunchOptions("", dir.Path()), paths, state, settings, 0, when);
  }

  TempFolder dir;
  DataPaths paths = DeriveDataPaths(dir.Path());
  BrowserState state;
  AppSettings settings;
};

TEST_F(KeepTest, AnUnusableSessionIsKeptByteForByteBesideTheFirstRunFile) {
  const std::string valid = ValidSessionText();
  // kMaxJsonElements zeros and the array around them make one value more than the cap. The last
  // comma is turned into the closing bracket.
  std::string manyValues = "[";
  for (std::size_t i = 0; i < kMaxJsonElements; ++i) manyValues += "0,";
  manyValues.back() = ']';
  const struct {
    const char* name;
    std::string bytes;
    // Only the size limit has a reason of its own. Too many values are reported like any other
    // damaged content.
    const char16_t* reason;
  } cases[] = {
      {"a float member", "{\"version\": 1.5, \"spaces\": [{\"name\": \"S\"}]}", u"conteúdo danificado"},
      {"a cut-off file", valid.substr(0, valid.size() / 2), u"conteúdo danificado"},
      {"invalid bytes", "\xff\xfe\x00\x01{\"spaces\"", u"conteúdo danificado"},
      {"more than 16 MB", PaddedTo(kMaxSessionBytes + 1), u"o arquivo é grande demais"},
      {"too many values", manyValues, u"conteúdo danificado"},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(paths.userDataFolder);
    WriteText(paths.sessionPath, c.bytes);
    const LaunchContent content = Launch();
    EXPECT_FALSE(content.sessionLoaded) << c.name;
    EXPECT_EQ(state.spaces.size(), 3u) << c.name << ": first-run content";
    const std::string kept = KeptNameFor(paths.sessionPath, kWhen);
    EXPECT_EQ(ReadText(kept), c.bytes) << c.name;
    // The first-run content is already on the disk when the launch returns, not only in memory.
    EXPECT_EQ(ReadText(paths.sessionPath), FormatSessionText(state, settings)) << c.name;
    EXPECT_EQ(content.notice, u"Sessão ignorada: " + Utf8ToUtf16(paths.sessionPath, UtfRule::Lenient) +
                                  u" não pôde ser lido (" + c.reason + u"). Uma cópia foi guardada em " +
                                  Utf8ToUtf16(kept, UtfRule::Lenient) + u".")
        << c.name;
    // All cases launch at the same time, so a copy left behind would force the next one to take
    // another name than KeptNameFor expects.
    std::filesystem::remove_all(paths.userDataFolder);
  }
}

// The file has exactly kMaxSessionBytes bytes, the largest size that loads; the test above shows
// one byte more being refused. The folder listing proves that no copy was made.
TEST_F(KeepTest, JustUnderTheSizeLimitLoads) {
  std::filesystem::create_directories(paths.userDataFolder);
  WriteText(paths.sessionPath, PaddedTo(kMaxSessionBytes));
  const LaunchContent content = Launch();
  EXPECT_TRUE(content.sessionLoaded);
  EXPECT_TRUE(content.notice.empty());
  EXPECT_EQ(FolderEntries(paths.userDataFolder), std::vector<std::string>{"session.json"});
}

TEST_F(KeepTest, AFifoInPlaceOfTheSessionDoesNotHangAndIsNamed) {
  std::filesystem::create_directories(paths.userDataFolder);
  // Opening a FIFO for reading normally blocks until someone opens it for writing, which never
  // happens here, so a launch that simply opened the path would hang.
  ASSERT_EQ(::mkfifo(paths.sessionPath.c_str(), 0600), 0);
  const LaunchContent content = Launch();
  EXPECT_FALSE(content.sessionLoaded);
  EXPECT_NE(content.notice.find(u"não é um arquivo comum"), std::u16string::npos);
  struct stat st {};
  // The moved entry is examined without opening it, since reading a FIFO would block the test
  // itself.
  ASSERT_EQ(::lstat(KeptNameFor(paths.sessionPath, kWhen).c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "moved aside, not replaced";
  EXPECT_EQ(ReadText(paths.sessionPath), FormatSessionText(state, settings));
}

TEST_F(KeepTest, TheNewestFiveCopiesAreKept) {
  std::filesystem::create_directories(paths.userDataFolder);
  // Two in the same second get distinct names; none overwrites another.
  const std::time_t times[] = {kWhen, kWhen, kWhen + 60, kWhen + 120, kWhen + 180, kWhen + 240, kWhen + 300};
  for (std::size_t i = 0; i < std::size(times); ++i) {
    // Each launch leaves a valid first-run file behind, so the session has to be damaged again
    // before the next one.
    WriteText(paths.sessionPath, "damaged " + std::to_string(i));
    Launch(times[i]);
  }
  std::vector<std::string> kept;
  for (const std::string& name : FolderEntries(paths.userDataFolder)) {
    if (name != "session.json") kept.push_back(ReadText(paths.userDataFolder + "/" + name));
  }
  // Seven sessions were damaged and five copies remain. Numbers 0 and 1, which share a second, are
  // the oldest and go first. The copies are read in the order of their names, which the time stamp
  // makes the order of age.
  EXPECT_EQ(kept, (std::vector<std::string>{"damaged 2", "damaged 3", "damaged 4", "damaged 5", "damaged 6"}));
}

// A copy that cannot be deleted stays, and the log says which; before,
// nothing told the user why the folder kept growing.
TEST_F(KeepTest, ACopyThatCannotBeDeletedIsLogged) {
  std::filesystem::create_directories(paths.userDataFolder);
  // One minute older than the first real copy, so it is the first one due for deletion.
  const std::string stuck = KeptNameFor(paths.sessionPath, kWhen - 60);
  std::filesystem::create_directory(stuck);  // unlink refuses a folder
  std::vector<std::string> logged;
  const LogCapture capture([&logged](std::string_view line) { logged.emplace_back(line); });
  // Five launches and the stuck folder make six copies, one over the limit of five. That is
  // reached only in the last launch, so exactly one line is logged.
  for (int i = 0; i < 5; ++i) {
    WriteText(paths.sessionPath, "damaged " + std::to_string(i));
    Launch(kWhen + 60 * i);
  }
  EXPECT_TRUE(std::filesystem::is_directory(stuck));
  EXPECT_EQ(logged, (std::vector<std::string>{"zelm: cannot delete the old session copy " + stuck + ": " +
                                              std::strerror(EISDIR)}));
}

TEST_F(KeepTest, AMissingSessionIsNotKeptAnEmptyOneIsLikeADamagedOne) {
  LaunchContent content = Launch();
  EXPECT_TRUE(content.notice.empty());
  EXPECT_EQ(FolderEntries(paths.userDataFolder), std::vector<std::string>{"session.json"});

  // A full disk may have left an empty file of what the user had.
  WriteText(paths.sessionPath, "");
  content = Launch();
  const std::string kept = KeptNameFor(paths.sessionPath, kWhen);
  EXPECT_EQ(FolderEntries(paths.userDataFolder),
            (std::vector<std::string>{"session.json", kept.substr(kept.rfind('/') + 1)}));
  EXPECT_NE(content.notice.find(u"(o arquivo está vazio). Uma cópia foi guardada em"), std::u16string::npos)
      << Utf16ToUtf8(content.notice, UtfRule::Strict);
  EXPECT_EQ(content.keptSessionCopy, kept);
}

// A writer killed mid-save leaves its temporary file; the next start
// removes those (and only those) before anything else writes.
TEST_F(KeepTest, TemporariesOfInterruptedSavesAreRemovedAtStart) {
  std::filesystem::create_directories(paths.userDataFolder);
  const std::string& base = paths.sessionPath;
  WriteText(paths.sessionPath, ValidSessionText());
  // The two forms a leftover can take: .tmp with a hyphen and 12 hexadecimal digits, or .tmp
  // alone.
  for (const char* leftover : {".tmp-0123456789ab", ".tmp"}) WriteText(base + leftover, "partial");
  // Near misses that must stay: a suffix that is not hexadecimal, one with 13 digits instead of
  // 12, and a correct suffix on another base name.
  const std::vector<std::string> foreign = {"session.json.tmp-notours", "session.json.tmp-0123456789abc",
                                            "notes.tmp-0123456789ab"};
  for (const std::string& name : foreign) WriteText(paths.userDataFolder + "/" + name, "keep");
  TempFolder outside;
  WriteText(outside.File("victim"), "keep");
  // The link has a name that matches, so only its type keeps it from being removed. The file it
  // points to must not be touched either.
  ASSERT_EQ(::symlink(outside.File("victim").c_str(), (base + ".tmp-ffffffffffff").c_str()), 0);

  // The session is valid, so the cleaning does not depend on a failed load.
  EXPECT_TRUE(Launch().sessionLoaded);
  std::vector<std::string> expected = foreign;
  expected.push_back("session.json");
  expected.push_back("session.json.tmp-ffffffffffff");  // a link is not a file of ours
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(paths.userDataFolder), expected);
  EXPECT_EQ(ReadText(outside.File("victim")), "keep");
}

TEST(JsonLimits, ElementCountJustAtAndOverTheCap) {
  for (const std::size_t count : {kMaxJsonElements, kMaxJsonElements + 1}) {
    // One array holding count - 1 numbers: count values in all.
    std::string text = "[";
    for (std::size_t i = 1; i < count; ++i) text += "1,";
    text.back() = ']';
    JsonValue root;
    // The array counts as a value too, so the text with kMaxJsonElements - 1 numbers is the
    // largest that parses, and one more number is refused.
    EXPECT_EQ(ParseJsonDocument(text, root), count <= kMaxJsonElements) << count;
  }
}

TEST(SessionLimits, LongAddressesAreStoredCutOnACharacterBoundary) {
  BrowserState m;
  const auto space = m.AddSpace(u"S");
  // "é" is two bytes in UTF-8; an odd prefix puts the byte limit inside one.
  const std::u16string longUrl = u"https://example.com/?" + std::u16string(9000, u'é');
  // The prefix takes 21 of the 8192 bytes allowed and leaves 8171, an odd number. 4085 characters
  // of two bytes fill 8170 of them, and the last byte stays unused rather than holding half a
  // character.
  const TabId tab = m.AddTab(space, u"Long", longUrl, false);
  // 20 bytes of prefix and 8172 letters make exactly 8192, which must be stored whole.
  const std::u16string shortUrl = u"https://example.com/" + std::u16string(8192 - 20, u'a');
  m.AddTab(space, u"Exactly at the limit", shortUrl, false);

  BrowserState loaded;
  AppSettings s;
  ASSERT_TRUE(LoadSessionFromText(FormatSessionText(m, AppSettings{}), loaded, s, 1));
  const std::u16string& stored = loaded.spaces[0].tabs[0].url;
  EXPECT_EQ(Utf16ToUtf8(stored, UtfRule::Lenient).size(), 8191u) << "21 ASCII bytes, then whole two-byte characters";
  EXPECT_EQ(stored, longUrl.substr(0, stored.size()));
  EXPECT_EQ(loaded.spaces[0].tabs[1].url, shortUrl);
  // The cut applies to the saved session only. The model that was saved still holds the full
  // address.
  EXPECT_EQ(m.FindTab(tab)->url, longUrl) << "the page keeps its real address";
}

// Titles and names are cut like addresses, each at its own documented
// length, and a round trip at exactly those lengths keeps every byte.
TEST(SessionLimits, TitlesAndNamesAtAndPastTheirLimitRoundTripAsDocumented) {
  BrowserState m;
  const auto space = m.AddSpace(std::u16string(kMaxStoredTextBytes + 5, u'n'));
  const std::u16string atTitle(kMaxStoredTextBytes, u't');
  const std::u16string atUrl = u"https://a/" + std::u16string(kMaxStoredUrlBytes - 10, u'u');
  m.AddTab(space, atTitle, atUrl, false);
  // A three-byte character across the title's limit is left out whole.
  m.AddTab(space, std::u16string(kMaxStoredTextBytes - 1, u't') + u"\u20AC", atUrl + u"x", false);

  BrowserState loaded;
  AppSettings s;
  ASSERT_TRUE(LoadSessionFromText(FormatSessionText(m, AppSettings{}), loaded, s, 1));
  EXPECT_EQ(loaded.spaces[0].name, std::u16string(kMaxStoredTextBytes, u'n'));
  EXPECT_EQ(loaded.spaces[0].tabs[0].title, atTitle);
  EXPECT_EQ(loaded.spaces[0].tabs[0].url, atUrl);
  EXPECT_EQ(loaded.spaces[0].tabs[1].title, std::u16string(kMaxStoredTextBytes - 1, u't'));
  EXPECT_EQ(loaded.spaces[0].tabs[1].url, atUrl);
}

// Very long addresses in many tabs once made a session the reader refused
// (19.8 MB against its 16 MB), so the next start moved every tab aside.
// The writer now cuts them shorter, all to one length, until the file fits.
TEST_F(KeepTest, ASessionOfManyVeryLongAddressesFitsTheReaderAndTheNextStartKeepsEveryTab) {
  BrowserState m;
  const auto space = m.AddSpace(u"Longas");
  constexpr int kTabs = 2450;
  std::uint64_t uncut = 0;
  for (int i = 0; i < kTabs; ++i) {
    const std::u16string url =
        u"https://long.example/" + Utf8ToUtf16(std::to_string(i), UtfRule::Strict) + u"?" + std::u16string(9000, u'q');
    m.AddTab(space, u"Aba " + Utf8ToUtf16(std::to_string(i), UtfRule::Strict), url, false);
    uncut += kMaxStoredUrlBytes;
  }
  ASSERT_GT(uncut, kMaxSessionBytes + (3u << 20)) << "cut at 8192 bytes each it would still be far too large";

  const std::string text = FormatSessionText(m, AppSettings{});
  EXPECT_LE(text.size(), kMaxSessionBytes);
  EXPECT_GT(text.size(), kMaxSessionBytes - (1u << 20)) << "cut no shorter than it has to be";
  std::filesystem::create_directories(paths.userDataFolder);
  ASSERT_TRUE(WriteSessionText(paths.sessionPath, text));

  const LaunchContent content = Launch();
  EXPECT_TRUE(content.sessionLoaded);
  EXPECT_EQ(content.notice, u"");
  EXPECT_EQ(FolderEntries(paths.userDataFolder), std::vector<std::string>{"session.json"}) << "nothing moved aside";
  ASSERT_EQ(state.spaces.size(), 1u);
  ASSERT_EQ(state.spaces[0].tabs.size(), static_cast<std::size_t>(kTabs));
  const std::size_t cut = state.spaces[0].tabs[0].url.size();
  EXPECT_GE(cut, kMinStoredBytes);
  EXPECT_LT(cut, kMaxStoredUrlBytes);
  for (int i = 0; i < kTabs; ++i) {
    const Tab& tab = state.spaces[0].tabs[static_cast<std::size_t>(i)];
    EXPECT_EQ(tab.title, u"Aba " + Utf8ToUtf16(std::to_string(i), UtfRule::Strict));
    ASSERT_EQ(tab.url.size(), cut) << "one length for every address, tab " << i;
    ASSERT_EQ(tab.url, m.spaces[0].tabs[static_cast<std::size_t>(i)].url.substr(0, cut)) << i;
  }
}

// More than the reader takes even with everything cut to the shortest
// length: the writer refuses it and the file on disk stays as it was.
TEST_F(KeepTest, ASessionThatCannotFitEvenCutShortIsNotWritten) {
  std::filesystem::create_directories(paths.userDataFolder);
  const std::string before = ValidSessionText();
  WriteText(paths.sessionPath, before);
  BrowserState m;
  const auto space = m.AddSpace(u"S");
  for (int i = 0; i < 40000; ++i) {
    m.AddTab(space, std::u16string(kMinStoredBytes, u't'), u"https://x/" + std::u16string(kMinStoredBytes, u'u'),
             false);
  }
  const std::string text = FormatSessionText(m, AppSettings{});
  EXPECT_GT(text.size(), kMaxSessionBytes);
  EXPECT_EQ(WriteSessionText(paths.sessionPath, text).error, EFBIG);
  EXPECT_EQ(ReadText(paths.sessionPath), before);
  EXPECT_EQ(FolderEntries(paths.userDataFolder), std::vector<std::string>{"session.json"});
}

// A session.json of another user is not ours to go on from, and no save
// could replace it: it is moved aside and the user told, and the session
// is saved beside it in a file of this user.
TEST_F(KeepTest, AnotherUsersSessionIsMovedAsideAndTheNewOneIsSavedBesideIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  std::filesystem::create_directories(paths.userDataFolder);
  const std::string theirs = ValidSessionText();
  WriteText(paths.sessionPath, theirs);
  ASSERT_EQ(::chown(paths.sessionPath.c_str(), 65534, 65534), 0);
  const LaunchContent content = Launch();
  EXPECT_FALSE(content.sessionLoaded);
  const std::string kept = KeptNameFor(paths.sessionPath, kWhen);
  EXPECT_EQ(content.keptSessionCopy, kept);
  EXPECT_EQ(ReadText(kept), theirs) << "kept byte for byte";
  EXPECT_NE(content.notice.find(u"(o arquivo pertence a outro usuário)"), std::u16string::npos);
  struct stat st {};
  ASSERT_EQ(::stat(paths.sessionPath.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, ::geteuid()) << "the new session is this user's";
  EXPECT_EQ(ReadText(paths.sessionPath), FormatSessionText(state, settings));
}

}  // namespace
}  // namespace zelm
