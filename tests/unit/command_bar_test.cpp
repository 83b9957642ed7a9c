#include "app/command_bar.h"

#include <gtest/gtest.h>

#include "app/address_resolution.h"
#include "app_test_support.h"

namespace zelm {
namespace {

using apptest::FakeCommandBarView;

TEST(CommandBarPlacementTest, CentredOverTheUpperThirdWithinItsLimits) {
  struct Row {
    const char* name;
    Rect content;
    CommandBarPlacement expected;
  } rows[] = {
      {"wide content: 540 wide", {244, 0, 1280, 760}, {492, 238, 540, 46, {16, 12, 524, 34}}},
      {"content 48 wider than the bar minimum", {0, 0, 400, 600}, {24, 184, 352, 46, {16, 12, 336, 34}}},
      {"narrow content: at least 280, overhanging", {100, 50, 300, 400}, {60, 151, 280, 46, {16, 12, 264, 34}}},
      {"low content: at least 48 below the top", {0, 84, 1000, 200}, {230, 132, 540, 46, {16, 12, 524, 34}}},
      {"inverted height still 48 down", {0, 0, 1000, 10}, {230, 48, 540, 46, {16, 12, 524, 34}}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PlaceCommandBar(row.content), row.expected) << row.name;
  }
}

class CommandBarTest : public ::testing::Test {
 protected:
  CommandBarTest()
      : bar(view, {.onSubmit = [this](const std::u16string& text,
                                      bool newTab) { submissions.push_back({text, newTab}); },
                   .onClosed = [this] { ++closed; },
                   .focusOwner = [this] { ++ownerFocused; },
                   .searchTabs = nullptr,
                   .onPickTab = nullptr}) {}

  FakeCommandBarView view;
  CommandBar bar;
  std::vector<std::pair<std::u16string, bool>> submissions;
  int closed = 0, ownerFocused = 0;
  const Rect content{244, 0, 1280, 760};
};

TEST_F(CommandBarTest, OnClosedRunsAtMostOncePerOpeningAndNeverAfterASubmission) {
  // Escape, then the deactivation that hiding the popup causes.
  bar.Open(false, u"https://a.example/", content);
  EXPECT_TRUE(view.shown);
  bar.OnEscape();
  bar.OnDeactivated();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(view.shown);

  // Enter with text submits; the following deactivation closes nothing.
  bar.Open(true, u"", content);
  bar.OnEnter(u"example.org");
  bar.OnDeactivated();
  bar.OnEscape();
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_EQ(submissions[0], (std::pair<std::u16string, bool>{u"example.org", true}));

  // A click elsewhere closes it once.
  bar.Open(false, u"", content);
  bar.OnDeactivated();
  bar.OnDeactivated();
  EXPECT_EQ(closed, 2);
  EXPECT_EQ(ownerFocused, 3) << "every closing hands the focus back";
}

TEST_F(CommandBarTest, EnterOnAnEmptyBoxClosesSilentlyButWhitespaceIsSubmitted) {
  bar.Open(false, u"", content);
  bar.OnEnter(u"");
  EXPECT_FALSE(bar.Visible());
  EXPECT_TRUE(submissions.empty());
  EXPECT_EQ(closed, 0);

  bar.Open(false, u"", content);
  bar.OnEnter(u"   ");
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_EQ(submissions[0].first, u"   ");
}

TEST_F(CommandBarTest, SubmissionKeepsTheModeOfItsOpening) {
  bar.Open(true, u"", content);
  bar.Open(false, u"https://x.example/", content);  // reopened in current-tab mode
  bar.OnEnter(u"y.example");
  ASSERT_EQ(submissions.size(), 1u);
  EXPECT_FALSE(submissions[0].second);
  EXPECT_EQ(view.text, u"https://x.example/");
}

TEST_F(CommandBarTest, APopupThatCannotBeMadeIsTriedAgainNextTime) {
  view.creatable = false;
  bar.Open(false, u"", content);
  EXPECT_FALSE(bar.Visible());
  EXPECT_FALSE(view.shown);
  view.creatable = true;
  bar.Open(false, u"", content);
  EXPECT_TRUE(bar.Visible());
}

TEST_F(CommandBarTest, FollowsTheContentOnlyWhileVisibleAndTakesNewPalettes) {
  bar.SetPalette(MakePalette(Theme::Dark));
  EXPECT_TRUE(view.palettes.empty()) << "no popup yet";
  bar.Open(false, u"", content);
  ASSERT_FALSE(view.palettes.empty());
  EXPECT_TRUE(view.palettes.back().isDark);
  bar.Place({0, 0, 800, 600});
  EXPECT_EQ(view.placements.back(), PlaceCommandBar({0, 0, 800, 600}));
  bar.OnEscape();
  const auto placed = view.placements.size();
  bar.Place({0, 0, 500, 600});
  EXPECT_EQ(view.placements.size(), placed);
  bar.SetPalette(MakePalette(Theme::Light));
  EXPECT_FALSE(view.palettes.back().isDark) << "a created popup is re-themed even while hidden";
}

class SubmitAddressTest : public ::testing::Test {
 protected:
  SubmitAddressTest() {
    space = state.AddSpace(u"Personal");
    shown = state.AddTab(space, u"Docs", u"https://docs.example/", false);
    state.ActivateTab(shown, 1);
  }
  BrowserState state;
  std::uint64_t space = 0;
  TabId shown = 0;
};

TEST_F(SubmitAddressTest, CurrentTabModeRetitlesAndReaddressesTheShownTab) {
  EXPECT_EQ(CommandBarInitialText(state, false), u"https://docs.example/");
  EXPECT_EQ(CommandBarInitialText(state, true), u"");
  const auto result = SubmitAddress(state, u"  news.example ", false, 5);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->navigate, shown);
  EXPECT_EQ(result->url, u"https://news.example");
  const Tab* tab = state.FindTab(shown);
  EXPECT_EQ(tab->title, u"  news.example ") << "the title is the text as typed";
  EXPECT_EQ(tab->url, u"https://news.example");
  EXPECT_EQ(state.ActiveSpace()->tabs.size(), 1u);
}

TEST_F(SubmitAddressTest, UnchangedAddressNavigatesAgainWithItselfAsTitle) {
  const auto result = SubmitAddress(state, u"https://docs.example/", false, 5);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->navigate, shown);
  EXPECT_EQ(state.FindTab(shown)->title, u"https://docs.example/");
}

TEST_F(SubmitAddressTest, NewTabModeAddsActivatesAndWakesANewLooseTab) {
  const auto result = SubmitAddress(state, u"zelm browser", true, 5);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->navigate);
  const Space& s = *state.ActiveSpace();
  ASSERT_EQ(s.tabs.size(), 2u);
  const Tab& added = s.tabs.back();
  EXPECT_EQ(added.title, u"zelm browser");
  EXPECT_EQ(added.url, std::u16string(kSearchQueryPrefix) + u"zelm+browser");
  EXPECT_FALSE(added.pinned);
  EXPECT_FALSE(added.folderId);
  EXPECT_EQ(s.activeTabId, added.id);
  EXPECT_EQ(result->actions.wake, std::vector<TabId>{added.id});
}

TEST_F(SubmitAddressTest, CurrentTabModeWithoutAShownTabOpensANewTab) {
  state.CloseTab(shown, 5);
  ASSERT_FALSE(state.ActiveSpace()->activeTabId);
  EXPECT_EQ(CommandBarInitialText(state, false), u"");
  const auto result = SubmitAddress(state, u"a.example", false, 6);
  ASSERT_TRUE(result);
  EXPECT_FALSE(result->navigate);
  EXPECT_EQ(state.ActiveSpace()->tabs.size(), 1u);
  EXPECT_EQ(state.ActiveSpace()->activeTabId, state.ActiveSpace()->tabs[0].id);
}

TEST_F(SubmitAddressTest, NothingHappensForBlankTextOrWithoutSpaces) {
  EXPECT_FALSE(SubmitAddress(state, u" \t ", false, 5));
  EXPECT_EQ(state.FindTab(shown)->url, u"https://docs.example/");
  BrowserState empty;
  EXPECT_FALSE(SubmitAddress(empty, u"a.example", true, 5));
  EXPECT_TRUE(empty.spaces.empty());
}

}  // namespace
}  // namespace zelm
