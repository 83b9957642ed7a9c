// Addresses from outside the window: which arguments are addresses, and
// how they become tabs of a running browser.
#include "app/address_tabs.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "fake_web_engine.h"
#include "model/session_file.h"
#include "session_test_support.h"

namespace zelm {
namespace {

TEST(SplitCommandLine, AddressesNeverSelectAModeAndEngineSwitchesAreNeverAddresses) {
  struct Row {
    const char* name;
    std::vector<std::string> arguments;
    const char* optionTail;
    std::vector<std::string> addresses;
  };
  const Row rows[] = {
      {"nothing", {}, "", {}},
      {"addresses in order", {"https://a.example/", "b.example", "two words"}, "",
       {"https://a.example/", "b.example", "two words"}},
      {"options and addresses mixed", {"a.example", "--private", "b.example"}, "--private", {"a.example", "b.example"}},
      {"an address that spells an option", {"https://x.example/?q=--private--verify-e003"}, "",
       {"https://x.example/?q=--private--verify-e003"}},
      {"engine switches follow their marker",
       {"a.example", "--webEngineArgs", "--host-resolver-rules=MAP * 127.0.0.1:1", "b.example"},
       "--webEngineArgs --host-resolver-rules=MAP * 127.0.0.1:1 b.example", {"a.example"}},
      {"values of Qt's own options", {"-platform", "xcb", "--style", "fusion", "-reverse", "a.example"},
       "-platform xcb --style fusion -reverse", {"a.example"}},
      {"a value given with '='", {"-platform=xcb", "a.example"}, "-platform=xcb", {"a.example"}},
      {"empty argument", {"", "a.example"}, "", {"a.example"}},
      {"single dash", {"-", "a.example"}, "-", {"a.example"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CommandLine line = SplitCommandLine(row.arguments);
    EXPECT_EQ(line.optionTail, row.optionTail);
    EXPECT_EQ(line.addresses, row.addresses);
  }
  // What the tail then selects: the private window, not the scenario the
  // address spells.
  const LaunchOptions options =
      ParseLaunchOptions(SplitCommandLine({"https://x.example/--verify-e003", "--private"}).optionTail, "/opt");
  EXPECT_TRUE(options.isPrivate);
  EXPECT_EQ(options.scenario, ScenarioKind::None);
}

class AddressTabsTest : public ::testing::Test {
 protected:
  AddressTabsTest()
      : paths(DeriveDataPaths(folder.Path())),
        app(LaunchOptions{}, paths,
            {engine, window, nullptr, [this] { return now; }, [] { return MemoryStats{}; }, dialogs, commandBar,
             settingsView}) {
    app.Start();
    CompleteWebViews();
  }

  void CompleteWebViews() {
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
  }

  const Space& ActiveSpace() { return *app.Model().ActiveSpace(); }

  test::TempFolder folder;
  DataPaths paths;
  fake::FakeEngine engine;
  apptest::FakeShellWindow window;
  apptest::FakeDialogs dialogs;
  apptest::FakeCommandBarView commandBar;
  apptest::FakeSettingsPopupView settingsView;
  SteadyNanos now = 1'000'000'000'000;
  BrowserApp app;
};

TEST_F(AddressTabsTest, EachAddressBecomesATabAndOnlyTheLastIsShownAndLoaded) {
  const std::size_t tabsBefore = ActiveSpace().tabs.size();
  const std::size_t viewsBefore = engine.views.size();

  ASSERT_TRUE(OpenAddressTabs(app, {"docs.example/a", "   ", "two words", "http://plain.example/"}, now));
  CompleteWebViews();

  const std::vector<Tab>& tabs = ActiveSpace().tabs;
  ASSERT_EQ(tabs.size(), tabsBefore + 3) << "the blank argument resolves to nothing and adds no tab";
  const Tab* added = &tabs[tabsBefore];
  EXPECT_EQ(added[0].url, u"https://docs.example/a");
  EXPECT_EQ(added[0].title, u"docs.example/a");
  EXPECT_EQ(added[1].url, u"https://duckduckgo.com/?q=two+words");
  EXPECT_EQ(added[2].url, u"http://plain.example/");
  EXPECT_EQ(ActiveSpace().activeTabId, added[2].id);

  ASSERT_EQ(engine.views.size(), viewsBefore + 1) << "background tabs wait unloaded";
  EXPECT_EQ(engine.views.back()->navigations, std::vector<std::u16string>{u"http://plain.example/"});
  EXPECT_EQ(added[0].state, TabState::Unloaded);
  EXPECT_EQ(added[1].state, TabState::Unloaded);
}

TEST_F(AddressTabsTest, NothingResolvableChangesNothing) {
  const Space before = ActiveSpace();
  const std::size_t viewsBefore = engine.views.size();
  EXPECT_FALSE(OpenAddressTabs(app, {}, now));
  EXPECT_FALSE(OpenAddressTabs(app, {" ", "\t\n"}, now));
  EXPECT_EQ(ActiveSpace().tabs.size(), before.tabs.size());
  EXPECT_EQ(ActiveSpace().activeTabId, before.activeTabId);
  EXPECT_EQ(engine.views.size(), viewsBefore);
}

// The point of handing addresses to the running browser: what it opened
// is in the one session file when it closes.
TEST_F(AddressTabsTest, OpenedTabsAreInTheSavedSession) {
  ASSERT_TRUE(OpenAddressTabs(app, {"https://kept.example/1", "kept.example/2"}, now));
  CompleteWebViews();
  app.Shutdown();

  BrowserState saved;
  AppSettings settings;
  ASSERT_TRUE(LoadSession(paths.sessionPath, saved, settings, now));
  const Space& space = *saved.ActiveSpace();
  ASSERT_GE(space.tabs.size(), 2u);
  EXPECT_EQ(space.tabs[space.tabs.size() - 2].url, u"https://kept.example/1");
  EXPECT_EQ(space.tabs.back().url, u"https://kept.example/2");
}

}  // namespace
}  // namespace zelm
