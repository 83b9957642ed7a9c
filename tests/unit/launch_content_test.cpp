#include "app/launch_content.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/safe_file.h"
#include "model/session_file.h"
#include "temp_folder_support.h"

namespace zelm {
namespace {

namespace fs = std::filesystem;

class LaunchContentTest : public ::testing::Test {
 protected:
  LaunchContent Launch(std::string_view commandLine) {
    return FillModelForLaunch(ParseLaunchOptions(commandLine, dir), paths, state, settings, 0);
  }

  test::TempFolder folder{"zelm-launch"};
  std::string dir = folder.Path();
  DataPaths paths = DeriveDataPaths(dir);
  BrowserState state;
  AppSettings settings;
};

TEST_F(LaunchContentTest, PrivateWindowsGetOneEmptySpaceAndReadNoSession) {
  ASSERT_TRUE(WriteSessionFile(paths.sessionPath, [] {
    BrowserState saved;
    saved.AddSpace(u"Saved");
    return saved;
  }(), AppSettings{}));

  for (const char* commandLine : {"--private", "--private --benchmark-v1"}) {
    BrowserState fresh;
    const LaunchContent content =
        FillModelForLaunch(ParseLaunchOptions(commandLine, dir), paths, fresh, settings, 0);
    ASSERT_EQ(fresh.spaces.size(), 1u) << commandLine;
    EXPECT_EQ(fresh.spaces[0].name, u"Privado");
    EXPECT_TRUE(fresh.spaces[0].tabs.empty()) << commandLine;
    EXPECT_EQ(content.scenarioSpaceId, fresh.spaces[0].id);
    EXPECT_TRUE(content.benchmarkTabIds.empty()) << commandLine;
  }
}

// A private window keeps the defaults, but the theme of the window that
// opened it; a normal window's theme comes from its session alone.
TEST_F(LaunchContentTest, APrivateWindowTakesTheThemeItWasOpenedWith) {
  AppSettings dark;
  dark.theme = Theme::Dark;
  dark.sidebarWidth = 300;
  ASSERT_TRUE(WriteSessionFile(
      paths.sessionPath,
      [] {
        BrowserState saved;
        saved.AddSpace(u"Saved");
        return saved;
      }(),
      dark));
  struct Row {
    const char* commandLine;
    Theme theme;
  } rows[] = {{"--private --theme=dark", Theme::Dark}, {"--private", Theme::Light}};
  for (const Row& row : rows) {
    BrowserState fresh;
    AppSettings got;
    FillModelForLaunch(ParseLaunchOptions(row.commandLine, dir), paths, fresh, got, 0);
    EXPECT_EQ(got.theme, row.theme) << row.commandLine;
  }
  AppSettings privateSettings;
  BrowserState fresh;
  FillModelForLaunch(ParseLaunchOptions("--private --theme=dark", dir), paths, fresh, privateSettings, 0);
  EXPECT_EQ(privateSettings.sidebarWidth, AppSettings{}.sidebarWidth) << "the other settings stay the defaults";

  ASSERT_TRUE(WriteSessionFile(
      paths.sessionPath,
      [] {
        BrowserState saved;
        saved.AddSpace(u"Saved");
        return saved;
      }(),
      AppSettings{}));
  BrowserState normal;
  AppSettings normalSettings;
  FillModelForLaunch(ParseLaunchOptions("--theme=dark", dir), paths, normal, normalSettings, 0);
  ASSERT_EQ(normal.spaces.at(0).name, u"Saved");
  EXPECT_EQ(normalSettings.theme, Theme::Light) << "only a private window reads the option";
}

TEST_F(LaunchContentTest, PrivateScenarioHasOneHttpsTab) {
  const LaunchContent content = Launch("--verify-e006");
  ASSERT_EQ(state.spaces.size(), 1u);
  ASSERT_EQ(state.spaces[0].tabs.size(), 1u);
  EXPECT_EQ(content.privateScenarioTabId, state.spaces[0].tabs[0].id);
  EXPECT_EQ(state.spaces[0].tabs[0].url.rfind(u"https://", 0), 0u);
  EXPECT_FALSE(fs::exists(paths.sessionPath));
}

TEST_F(LaunchContentTest, BenchmarkHasTwentyNumberedTabs) {
  const LaunchContent content = Launch("--benchmark-v1");
  ASSERT_EQ(state.spaces.size(), 1u);
  EXPECT_EQ(state.spaces[0].name, u"Benchmark");
  const auto& tabs = state.spaces[0].tabs;
  ASSERT_EQ(tabs.size(), 20u);
  ASSERT_EQ(content.benchmarkTabIds.size(), 20u);
  EXPECT_EQ(tabs[0].title, u"YouTube");
  EXPECT_NE(tabs[0].url.find(u"/watch?v="), std::u16string::npos);
  for (std::size_t i = 1; i < tabs.size(); ++i) {
    EXPECT_EQ(tabs[i].title, u"Tab " + [&] {
      const std::string n = std::to_string(i + 1);
      return std::u16string(n.begin(), n.end());
    }());
    EXPECT_EQ(content.benchmarkTabIds[i], tabs[i].id);
    EXPECT_FALSE(tabs[i].pinned);
    EXPECT_FALSE(tabs[i].folderId);
  }
  EXPECT_FALSE(fs::exists(paths.sessionPath));
}

TEST_F(LaunchContentTest, VerificationScenariosUseFirstRunContentWithoutTouchingTheSession) {
  const LaunchContent content = Launch("--verify-e003");
  EXPECT_EQ(state.spaces.size(), 3u);
  EXPECT_NE(content.firstRunIds.docsTabId, 0u);
  EXPECT_FALSE(fs::exists(paths.sessionPath));
}

TEST_F(LaunchContentTest, MissingOrDamagedSessionIsReplacedByFirstRunContent) {
  for (const char* damaged : {"", "{\"spaces\": [ ], }", "\xEF\xBB\xBF{}"}) {
    if (*damaged) {
      ASSERT_TRUE(ReplaceFileSafely(paths.sessionPath, damaged));
    }
    BrowserState fresh;
    const LaunchContent content = FillModelForLaunch(ParseLaunchOptions("", dir), paths, fresh, settings, 0);
    EXPECT_FALSE(content.sessionLoaded);
    EXPECT_EQ(fresh.spaces.size(), 3u);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(paths.sessionPath, written));
    EXPECT_EQ(written, FormatSessionText(fresh, settings));
    fs::remove(paths.sessionPath);
  }
}

TEST_F(LaunchContentTest, NormalStartLoadsTheSavedSession) {
  BrowserState saved;
  const auto work = saved.AddSpace(u"Work");
  saved.AddTab(work, u"Docs", u"https://example.com/", false);
  AppSettings savedSettings;
  savedSettings.theme = Theme::Dark;
  ASSERT_TRUE(WriteSessionFile(paths.sessionPath, saved, savedSettings));

  const LaunchContent content = Launch("");
  EXPECT_TRUE(content.sessionLoaded);
  ASSERT_EQ(state.spaces.size(), 1u);
  EXPECT_EQ(state.spaces[0].tabs[0].title, u"Docs");
  EXPECT_EQ(settings.theme, Theme::Dark);
}

}  // namespace
}  // namespace zelm
