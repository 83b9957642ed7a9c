#include "model/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/launch_content.h"
#include "base/utf.h"

#include "model_test_support.h"
#include "session_test_support.h"

namespace zelm {
namespace {

using modeltest::Snapshot;
using sessiontest::ReadText;
using test::TempFolder;
using sessiontest::WriteText;

constexpr SteadyNanos kNow = 5'000'000'000;

auto Fields(const AppSettings& s) {
  return std::make_tuple(s.ultraLightMode, s.adblockEnabled, s.persistTabsOutsideFolders, static_cast<int>(s.theme),
                         static_cast<int>(s.tabBarPosition), s.sidebarVisible, s.sidebarWidth, s.horizontalBarHeight,
                         s.lightSleepSeconds, s.unloadSeconds, s.pinsAllowLightSleep, s.pinsAllowUnload,
                         s.memoryPressurePercent, s.hiddenPageBudgetEnabled, s.hiddenPageBudget);
}

// The model of the documented example: "Personal" with the folder
// "Reading", a pinned tab and a tab in the folder; "Work" empty.
BrowserState ExampleModel() {
  BrowserState m;
  const auto personal = m.AddSpace(u"Personal");
  m.AddSpace(u"Work");
  const auto reading = m.AddFolder(personal, u"Reading");
  m.AddTab(personal, u"Tab", u"", true);
  m.AddTab(personal, u"Docs", u"", false, reading);
  return m;
}

TEST(SessionFile, WritesTheExampleByteForByte) {
  TempFolder dir;
  const std::string path = dir.File("session.json");
  ASSERT_TRUE(WriteSessionFile(path, ExampleModel(), AppSettings{}));
  EXPECT_EQ(ReadText(path), ReadText(ZELM_FIXTURE_DIR "/session_example.json"));
}

TEST(SessionFile, LoadsTheExample) {
  BrowserState m;
  AppSettings s;
  ASSERT_TRUE(LoadSession(ZELM_FIXTURE_DIR "/session_example.json", m, s, kNow));
  ASSERT_EQ(m.spaces.size(), 2u);
  const Space& personal = m.spaces[0];
  EXPECT_EQ(personal.name, u"Personal");
  ASSERT_EQ(personal.folders.size(), 1u);
  EXPECT_EQ(personal.folders[0].name, u"Reading");
  ASSERT_EQ(personal.tabs.size(), 2u);
  EXPECT_TRUE(personal.tabs[0].pinned);
  EXPECT_FALSE(personal.tabs[0].folderId);
  EXPECT_EQ(personal.tabs[1].folderId, personal.folders[0].id);
  EXPECT_EQ(m.spaces[1].name, u"Work");
  EXPECT_TRUE(m.spaces[1].tabs.empty());
  // Identifiers follow file order: space, its folders, its tabs, next space.
  EXPECT_EQ(personal.id, 1u);
  EXPECT_EQ(personal.folders[0].id, 2u);
  EXPECT_EQ(personal.tabs[0].id, 3u);
  EXPECT_EQ(personal.tabs[1].id, 4u);
  EXPECT_EQ(m.spaces[1].id, 5u);
  EXPECT_EQ(m.nextId, 6u);
}

TEST(SessionFile, RoundTripKeepsEverythingThatIsSaved) {
  BrowserState m;
  const auto home = m.AddSpace(u"Home \"quoted\"");
  const auto work = m.AddSpace(u"Work");
  m.AddSpace(u"");
  const auto news = m.AddFolder(home, u"News");
  const auto pinnedOpen = m.AddFolder(home, u"Pinned open");
  m.ToggleFolderExpandedPinned(pinnedOpen);
  m.AddTab(home, u"Mail", u"https://mail.example/?a=1&b=2", true);
  m.ToggleKeepActive(m.AddTab(home, u"Story", u"https://news.example/1", false, pinnedOpen));
  m.AddTab(home, u"Loose", u"https://loose.example/", false);
  m.AddTab(home, u"Old", u"https://news.example/2", false, news);
  m.AddTab(work, u"Tab\twith\\odd \u0001 chars \U0001F600", u"about:blank", false);
  m.SwitchSpace(work, kNow);

  AppSettings s;
  s.ultraLightMode = false;
  s.adblockEnabled = false;
  s.theme = Theme::Dark;
  s.tabBarPosition = TabBarPosition::Bottom;
  s.sidebarVisible = false;
  s.sidebarWidth = 300;
  s.horizontalBarHeight = 60;
  s.lightSleepSeconds = 20;
  s.unloadSeconds = 40000;
  s.pinsAllowLightSleep = false;
  s.pinsAllowUnload = true;
  s.memoryPressurePercent = 40;
  s.hiddenPageBudgetEnabled = false;
  s.hiddenPageBudget = 3;

  TempFolder dir;
  const std::string path = dir.File("session.json");
  ASSERT_TRUE(WriteSessionFile(path, m, s));

  BrowserState loaded;
  AppSettings loadedSettings;
  ASSERT_TRUE(LoadSession(path, loaded, loadedSettings, kNow));
  EXPECT_EQ(Fields(loadedSettings), Fields(s));
  EXPECT_EQ(FormatSessionText(loaded, loadedSettings), FormatSessionText(m, s));
  ASSERT_EQ(loaded.spaces.size(), 3u);
  EXPECT_EQ(loaded.activeSpaceId, loaded.spaces[1].id);
  EXPECT_EQ(loaded.spaces[1].tabs[0].title, m.spaces[1].tabs[0].title);
  EXPECT_TRUE(loaded.spaces[0].folders[1].expandedPinned);
  EXPECT_FALSE(loaded.spaces[0].folders[1].expanded);
  EXPECT_EQ(loaded.spaces[0].tabs[1].folderId, loaded.spaces[0].folders[1].id);
  EXPECT_EQ(loaded.spaces[0].tabs[3].folderId, loaded.spaces[0].folders[0].id);
  EXPECT_TRUE(loaded.spaces[0].tabs[1].keepActive);
  EXPECT_FALSE(loaded.spaces[0].tabs[0].keepActive);
  EXPECT_EQ(loaded.spaces[2].name, u"");

  // Nothing is shown after a load: the content area stays empty until the
  // user activates a tab.
  for (const Space& space : loaded.spaces) {
    EXPECT_FALSE(space.activeTabId);
    EXPECT_FALSE(space.split);
    for (const Tab& tab : space.tabs) {
      EXPECT_FALSE(tab.visible);
      EXPECT_EQ(tab.state, TabState::Unloaded);
    }
  }
}

TEST(SessionFile, EscapesAndOddUnitsAreWrittenAsDocumentedAndTheFileIsAlwaysValidUtf8) {
  BrowserState m;
  const auto space = m.AddSpace(u"S");
  const std::u16string odd = {u'"', u'\\', u'\t', u'\u0001', u'/'};
  const std::u16string astral = u"\U0001F600";
  const std::u16string unpaired = {u'a', char16_t(0xDC00), char16_t(0xD800), u'b'};
  m.AddTab(space, odd, astral, false);
  m.AddTab(space, unpaired, u"", false);
  const std::string text = FormatSessionText(m, AppSettings{});
  EXPECT_NE(text.find(R"({"title": "\"\\\t\u0001/", "url": ")"
                      "\xF0\x9F\x98\x80"
                      R"(", "pinned": false, "folderIndex": -1})"),
            std::string::npos)
      << text;

  BrowserState loaded;
  AppSettings s;
  ASSERT_TRUE(LoadSessionFromText(text, loaded, s, kNow));
  EXPECT_EQ(loaded.spaces[0].tabs[0].title, odd);
  EXPECT_EQ(loaded.spaces[0].tabs[0].url, astral);
  // A lone surrogate has no UTF-8 form: it is stored as U+FFFD, so every
  // reader of the file sees valid text.
  EXPECT_EQ(loaded.spaces[0].tabs[1].title, (std::u16string{u'a', u'\uFFFD', u'\uFFFD', u'b'}));
  EXPECT_EQ(Utf8ToUtf16(text, UtfRule::Strict), Utf8ToUtf16(text, UtfRule::Lenient)) << "no encoded surrogate";

  // An older file holding an encoded surrogate is written back valid too.
  const std::string older = "{\"spaces\": [{\"name\": \"x\xED\xA0\x80y\", \"tabs\": []}]}";
  BrowserState fromOlder;
  ASSERT_TRUE(LoadSessionFromText(older, fromOlder, s, kNow));
  EXPECT_NE(FormatSessionText(fromOlder, s).find("\"name\": \"x\xEF\xBF\xBDy\""), std::string::npos);
}

TEST(SessionFile, LooseTabsAreDroppedWhenNotPersisted) {
  BrowserState m;
  const auto a = m.AddSpace(u"A");
  const auto b = m.AddSpace(u"B");
  const auto folder = m.AddFolder(a, u"F");
  const auto foreignFolder = m.AddFolder(b, u"G");
  m.AddTab(a, u"pinned", u"", true);
  m.AddTab(a, u"loose", u"", false);
  m.AddTab(a, u"foldered", u"", false, folder);
  // A folder of another space does not count as a folder of this one.
  m.AddTab(a, u"stray", u"", false, foreignFolder);
  m.AddTab(b, u"loose too", u"", false);

  AppSettings s;
  s.persistTabsOutsideFolders = false;
  BrowserState loaded;
  AppSettings loadedSettings;
  ASSERT_TRUE(LoadSessionFromText(FormatSessionText(m, s), loaded, loadedSettings, kNow));
  ASSERT_EQ(loaded.spaces.size(), 2u);
  std::vector<std::u16string> titles;
  for (const Tab& t : loaded.spaces[0].tabs) titles.push_back(t.title);
  EXPECT_EQ(titles, (std::vector<std::u16string>{u"pinned", u"foldered"}));
  EXPECT_TRUE(loaded.spaces[1].tabs.empty());
  EXPECT_FALSE(loadedSettings.persistTabsOutsideFolders);

  s.persistTabsOutsideFolders = true;
  const std::string all = FormatSessionText(m, s);
  EXPECT_NE(all.find(R"({"title": "stray", "url": "", "pinned": false, "folderIndex": -1})"),
            std::string::npos);
}

TEST(SessionFile, EachSpaceKeepsTheTabItShowsAmongTheTabsWritten) {
  BrowserState m;
  const auto a = m.AddSpace(u"A");
  const auto b = m.AddSpace(u"B");
  const auto folder = m.AddFolder(a, u"F");
  m.AddTab(a, u"loose", u"", false);
  const TabId foldered = m.AddTab(a, u"foldered", u"", false, folder);
  m.FindSpace(a)->activeTabId = foldered;
  m.AddTab(b, u"b", u"", false);  // B shows nothing
  for (const bool persistLoose : {true, false}) {
    SCOPED_TRACE(persistLoose);
    AppSettings s;
    s.persistTabsOutsideFolders = persistLoose;
    const std::string text = FormatSessionText(m, s);
    // Without the loose tab, the shown one is the first written.
    EXPECT_NE(text.find(persistLoose ? "\"activeTabIndex\": 1" : "\"activeTabIndex\": 0"), std::string::npos);
    EXPECT_EQ(text.find("activeTabIndex"), text.rfind("activeTabIndex")) << "only a space that shows a tab";
    BrowserState loaded;
    AppSettings loadedSettings;
    ASSERT_TRUE(LoadSessionFromText(text, loaded, loadedSettings, kNow));
    ASSERT_TRUE(loaded.spaces[0].activeTabId.has_value());
    const Tab* shown = loaded.FindTab(*loaded.spaces[0].activeTabId);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title, u"foldered");
    EXPECT_EQ(shown->state, TabState::Unloaded) << "loaded later, by the start";
    EXPECT_FALSE(shown->visible);
    EXPECT_FALSE(loaded.spaces[1].activeTabId.has_value());
  }
}

TEST(SessionFile, AShownTabIndexThatNamesNoTabIsIgnored) {
  for (const char* index : {"-1", "2", "\"0\"", "99999999999", "null"}) {
    SCOPED_TRACE(index);
    BrowserState m;
    AppSettings s;
    const std::string text = std::string(R"({"spaces": [{"name": "A", "activeTabIndex": )") + index +
                             R"(, "tabs": [{"title": "x"}, {"title": "y"}]}]})";
    ASSERT_TRUE(LoadSessionFromText(text, m, s, kNow));
    EXPECT_FALSE(m.spaces[0].activeTabId.has_value());
  }
}

// Loads `{"spaces": [<spaces>]}` (plus `extra` top-level members) and
// expects success.
BrowserState LoadSpaces(const std::string& spaces, const std::string& extra = "") {
  BrowserState m;
  AppSettings s;
  const std::string text =
      "{" + extra + (extra.empty() ? "" : ", ") + "\"spaces\": [" + spaces + "]}";
  EXPECT_TRUE(LoadSessionFromText(text, m, s, kNow)) << text;
  return m;
}

TEST(SessionFile, TabsFindTheirFoldersByObjectPosition) {
  const BrowserState m = LoadSpaces(R"({
    "folders": [7, {"name": "A"}, {"name": "B", "expandedPinned": true}, "x", {"expandedPinned": 1}],
    "tabs": [
      {"title": "second folder", "folderIndex": 1},
      {"title": "first folder", "folderIndex": 0},
      {"title": "index = folder count", "folderIndex": 3},
      {"title": "negative", "folderIndex": -1},
      {"title": "pinned ignores folder", "folderIndex": 0, "pinned": true},
      {"title": "index as text", "folderIndex": "0"},
      {"title": "low 32 bits", "folderIndex": 4294967296},
      {"title": "pinned as text", "pinned": "true"},
      5,
      {}
    ]})");
  ASSERT_EQ(m.spaces.size(), 1u);
  const Space& sp = m.spaces[0];
  EXPECT_EQ(sp.name, u"Space");
  ASSERT_EQ(sp.folders.size(), 3u);
  EXPECT_EQ(sp.folders[0].name, u"A");
  EXPECT_FALSE(sp.folders[0].expandedPinned);
  EXPECT_EQ(sp.folders[1].name, u"B");
  EXPECT_TRUE(sp.folders[1].expandedPinned);
  EXPECT_FALSE(sp.folders[1].expanded);
  EXPECT_EQ(sp.folders[2].name, u"Folder");
  EXPECT_FALSE(sp.folders[2].expandedPinned);

  const struct {
    std::u16string title;
    bool pinned;
    int folder;  // position in folders, -1 for none
  } expected[] = {
      {u"second folder", false, 1},
      {u"first folder", false, 0},
      {u"index = folder count", false, -1},
      {u"negative", false, -1},
      {u"pinned ignores folder", true, -1},
      {u"index as text", false, -1},
      {u"low 32 bits", false, 0},
      {u"pinned as text", false, -1},
      {u"Tab", false, -1},
  };
  ASSERT_EQ(sp.tabs.size(), std::size(expected));
  for (std::size_t i = 0; i < sp.tabs.size(); ++i) {
    const Tab& t = sp.tabs[i];
    const auto& e = expected[i];
    EXPECT_EQ(t.title, e.title) << i;
    EXPECT_EQ(t.url, u"") << i;
    EXPECT_EQ(t.pinned, e.pinned) << i;
    if (e.folder < 0) {
      EXPECT_FALSE(t.folderId) << i;
    } else {
      EXPECT_EQ(t.folderId, sp.folders[static_cast<std::size_t>(e.folder)].id) << i;
    }
  }
}

// A kept-active tab adds one member to its line, and only such a tab: files
// without one read as before and stay the documented text.
TEST(SessionFile, KeptActiveTabsCarryTheirMarkAndOnlyTrueSetsIt) {
  BrowserState m;
  const auto space = m.AddSpace(u"S");
  m.AddTab(space, u"Plain", u"https://a.example/", false);
  m.ToggleKeepActive(m.AddTab(space, u"Kept", u"https://b.example/", false));
  const std::string text = FormatSessionText(m, AppSettings{});
  EXPECT_NE(text.find(R"({"title": "Plain", "url": "https://a.example/", "pinned": false, "folderIndex": -1})"),
            std::string::npos);
  EXPECT_NE(text.find(R"({"title": "Kept", "url": "https://b.example/", "pinned": false, "folderIndex": -1, )"
                      R"("keepActive": true})"),
            std::string::npos);

  const BrowserState loaded = LoadSpaces(R"({"tabs": [
      {"title": "true", "keepActive": true}, {"title": "false", "keepActive": false},
      {"title": "one", "keepActive": 1}, {"title": "text", "keepActive": "true"}, {"title": "absent"}]})");
  std::vector<bool> kept;
  for (const Tab& tab : loaded.spaces[0].tabs) kept.push_back(tab.keepActive);
  EXPECT_EQ(kept, (std::vector<bool>{true, false, false, false, false}));
}

TEST(SessionFile, SpacesThatAreNotObjectsAreSkipped) {
  const BrowserState m =
      LoadSpaces(R"(1, {"name": 5, "folders": {}, "tabs": "none"}, "x", {"name": "N"})");
  ASSERT_EQ(m.spaces.size(), 2u);
  EXPECT_EQ(m.spaces[0].name, u"Space");
  EXPECT_TRUE(m.spaces[0].folders.empty());
  EXPECT_TRUE(m.spaces[0].tabs.empty());
  EXPECT_EQ(m.spaces[1].name, u"N");
  EXPECT_EQ(m.activeSpaceId, m.spaces[0].id);
}

TEST(SessionFile, ActiveSpaceIndexIsClamped) {
  const struct {
    const char* member;
    std::size_t activePosition;
  } cases[] = {
      {"", 0},
      {R"("activeSpaceIndex": 1)", 1},
      {R"("activeSpaceIndex": 2)", 2},
      {R"("activeSpaceIndex": 7)", 2},
      {R"("activeSpaceIndex": -2)", 0},
      {R"("activeSpaceIndex": "2")", 0},
      {R"("activeSpaceIndex": 4294967297)", 1},
      {R"("activeSpaceIndex": null)", 0},
  };
  for (const auto& c : cases) {
    // The non-object element takes no position.
    const BrowserState m =
        LoadSpaces(R"({"name": "a"}, 0, {"name": "b"}, {"name": "c"})", c.member);
    ASSERT_EQ(m.spaces.size(), 3u);
    EXPECT_EQ(m.activeSpaceId, m.spaces[c.activePosition].id) << c.member;
  }
}

TEST(SessionFile, SettingsAreReadWithDefaultsAndClamps) {
  // The program's current values, deliberately not the shipped defaults, so
  // that "keeps the current value" and "falls back to the default" differ.
  AppSettings start;
  start.ultraLightMode = false;
  start.theme = Theme::Dark;
  start.tabBarPosition = TabBarPosition::Top;
  start.sidebarWidth = 300;
  start.horizontalBarHeight = 50;
  start.lightSleepSeconds = 500;
  start.unloadSeconds = 900;
  start.pinsAllowLightSleep = false;
  start.pinsAllowUnload = true;
  start.memoryPressurePercent = 30;
  start.hiddenPageBudgetEnabled = false;
  start.hiddenPageBudget = 9;

  const struct {
    const char* settings;
    std::function<void(AppSettings&)> expect;
  } cases[] = {
      {R"({})", [](AppSettings&) {}},
      {R"([1])", [](AppSettings&) {}},
      {R"({"Sidebarwidth": 100, "unknown": 1})", [](AppSettings&) {}},
      {R"({"sidebarWidth": 100})", [](AppSettings& s) { s.sidebarWidth = 100; }},
      {R"({"sidebarWidth": 10})", [](AppSettings& s) { s.sidebarWidth = 56; }},
      {R"({"sidebarWidth": 1000})", [](AppSettings& s) { s.sidebarWidth = 420; }},
      {R"({"sidebarWidth": 4294967396})", [](AppSettings& s) { s.sidebarWidth = 100; }},
      {R"({"sidebarWidth": "wide"})", [](AppSettings&) {}},
      {R"({"horizontalBarHeight": 1})", [](AppSettings& s) { s.horizontalBarHeight = 36; }},
      {R"({"horizontalBarHeight": 99})", [](AppSettings& s) { s.horizontalBarHeight = 84; }},
      {R"({"horizontalBarHeight": true})", [](AppSettings&) {}},
      {R"({"lightSleepSeconds": "abc"})", [](AppSettings& s) { s.lightSleepSeconds = 180; }},
      {R"({"lightSleepSeconds": 5})", [](AppSettings& s) { s.lightSleepSeconds = 10; }},
      {R"({"lightSleepSeconds": 99999})", [](AppSettings& s) { s.lightSleepSeconds = 7200; }},
      {R"({"unloadSeconds": null})", [](AppSettings& s) { s.unloadSeconds = 600; }},
      {R"({"unloadSeconds": 1})", [](AppSettings& s) { s.unloadSeconds = 30; }},
      {R"({"unloadSeconds": 100000})", [](AppSettings& s) { s.unloadSeconds = 86400; }},
      {R"({"pinsAllowLightSleep": 1})", [](AppSettings& s) { s.pinsAllowLightSleep = true; }},
      {R"({"pinsAllowUnload": "yes"})", [](AppSettings& s) { s.pinsAllowUnload = false; }},
      {R"({"memoryPressurePercent": 0})", [](AppSettings& s) { s.memoryPressurePercent = 0; }},
      {R"({"memoryPressurePercent": 101})", [](AppSettings& s) { s.memoryPressurePercent = 100; }},
      {R"({"memoryPressurePercent": "low"})", [](AppSettings& s) { s.memoryPressurePercent = 15; }},
      {R"({"hiddenPageBudgetEnabled": false})", [](AppSettings& s) { s.hiddenPageBudgetEnabled = false; }},
      {R"({"hiddenPageBudgetEnabled": 0})", [](AppSettings& s) { s.hiddenPageBudgetEnabled = true; }},
      {R"({"hiddenPageBudget": 2})", [](AppSettings& s) { s.hiddenPageBudget = 2; }},
      {R"({"hiddenPageBudget": 0})", [](AppSettings& s) { s.hiddenPageBudget = 1; }},
      {R"({"hiddenPageBudget": 500})", [](AppSettings& s) { s.hiddenPageBudget = 100; }},
      {R"({"hiddenPageBudget": "few"})", [](AppSettings& s) { s.hiddenPageBudget = 6; }},
      {R"({"ultraLightMode": "no"})", [](AppSettings&) {}},
      {R"({"ultraLightMode": true, "adblockEnabled": false})",
       [](AppSettings& s) {
         s.ultraLightMode = true;
         s.adblockEnabled = false;
       }},
      {R"({"persistTabsOutsideFolders": false, "sidebarVisible": false})",
       [](AppSettings& s) {
         s.persistTabsOutsideFolders = false;
         s.sidebarVisible = false;
       }},
      {R"({"theme": "light"})", [](AppSettings& s) { s.theme = Theme::Light; }},
      {R"({"theme": "DARK"})", [](AppSettings& s) { s.theme = Theme::Light; }},
      {R"({"theme": 1})", [](AppSettings& s) { s.theme = Theme::Light; }},
      {R"({"tabBarPosition": "right"})", [](AppSettings& s) { s.tabBarPosition = TabBarPosition::Right; }},
      {R"({"tabBarPosition": "bottom"})", [](AppSettings& s) { s.tabBarPosition = TabBarPosition::Bottom; }},
      {R"({"tabBarPosition": "Top"})", [](AppSettings& s) { s.tabBarPosition = TabBarPosition::Left; }},
      {R"({"tabBarPosition": 2})", [](AppSettings& s) { s.tabBarPosition = TabBarPosition::Left; }},
  };
  for (const auto& c : cases) {
    BrowserState m;
    AppSettings loaded = start;
    const std::string text = std::string(R"({"settings": )") + c.settings + R"(, "spaces": [{}]})";
    ASSERT_TRUE(LoadSessionFromText(text, m, loaded, kNow)) << c.settings;
    AppSettings expected = start;
    c.expect(expected);
    EXPECT_EQ(Fields(loaded), Fields(expected)) << c.settings;
  }

  AppSettings darkStart;
  darkStart.theme = Theme::Light;
  BrowserState m;
  ASSERT_TRUE(LoadSessionFromText(R"({"settings": {"theme": "dark", "tabBarPosition": "top"},
                                      "spaces": [{}]})",
                                  m, darkStart, kNow));
  EXPECT_EQ(darkStart.theme, Theme::Dark);
  EXPECT_EQ(darkStart.tabBarPosition, TabBarPosition::Top);
}

TEST(SessionFile, UnusableFilesChangeNothing) {
  const struct {
    const char* name;
    std::string text;  // what goes into the file
  } cases[] = {
      {"empty file", ""},
      {"not json", "session"},
      {"root is an array", R"([{"spaces": [{}]}])"},
      {"no spaces", R"({"settings": {"sidebarWidth": 100}})"},
      {"spaces is an object", R"({"spaces": {"name": "a"}})"},
      {"empty spaces", R"({"spaces": [], "settings": {"sidebarWidth": 100}})"},
      {"no space object", R"({"spaces": [1, "a", []], "settings": {"sidebarWidth": 100}})"},
      {"trailing comma", R"({"spaces": [{"name": "a"},], "settings": {"sidebarWidth": 100}})"},
      {"fraction anywhere", R"({"spaces": [{"name": "a"}], "x": 0.5})"},
      {"byte-order mark", "\xEF\xBB\xBF{\"spaces\": [{}]}"},
  };
  TempFolder dir;
  for (const auto& c : cases) {
    BrowserState m = ExampleModel();
    m.ActivateTab(m.spaces[0].tabs[0].id, kNow);
    AppSettings s;
    s.sidebarWidth = 77;
    const std::string before = Snapshot(m);
    const std::string path = dir.File("session.json");
    WriteText(path, c.text);
    EXPECT_FALSE(LoadSession(path, m, s, kNow)) << c.name;
    EXPECT_EQ(Snapshot(m), before) << c.name;
    EXPECT_EQ(s.sidebarWidth, 77) << c.name;
  }

  BrowserState m = ExampleModel();
  AppSettings s;
  const std::string before = Snapshot(m);
  EXPECT_FALSE(LoadSession(dir.File("missing.json"), m, s, kNow));
  EXPECT_FALSE(LoadSession(dir.Path(), m, s, kNow)) << "a folder is not a session file";
  EXPECT_EQ(Snapshot(m), before);
}

TEST(SessionFile, WriterCreatesAPrivateDataFolder) {
  TempFolder dir;
  const std::string path = dir.File("a/zelm_userdata/session.json");
  ASSERT_TRUE(WriteSessionFile(path, ExampleModel(), AppSettings{}));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(dir.File("a/zelm_userdata").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SessionFile, SaveSessionWritesOnlyForANormalWindow) {
  const struct {
    const char* name;
    LaunchOptions options;
    bool pathGiven;
    bool written;
  } cases[] = {
      {"normal window", {}, true, true},
      {"private window", {true, ScenarioKind::None, ""}, true, false},
      {"verification scenario", {false, ScenarioKind::E004, "r.txt"}, true, false},
      {"benchmark scenario", {false, ScenarioKind::Benchmark, "r.txt"}, true, false},
      {"no session path", {}, false, false},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    DataPaths paths;
    if (c.pathGiven) paths.sessionPath = dir.File("session.json");
    EXPECT_TRUE(SaveSession(c.options, paths, ExampleModel(), AppSettings{})) << c.name << ": nothing to fail";
    struct stat st {};
    EXPECT_EQ(::stat(dir.File("session.json").c_str(), &st) == 0, c.written) << c.name;
  }
}

}  // namespace
}  // namespace zelm
