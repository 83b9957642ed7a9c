// Finding open tabs from the command bar: which tabs match, in what order,
// and how the bar lists them and acts on the choice.
#include "app/tab_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_bar.h"
#include "app_test_support.h"

namespace zelm {
namespace {

template <typename Match>
std::vector<std::u16string> TitlesOf(const std::vector<Match>& matches) {
  std::vector<std::u16string> titles;
  for (const Match& m : matches) titles.push_back(m.title);
  return titles;
}

class TabSearchTest : public ::testing::Test {
 protected:
  TabSearchTest() {
    const std::uint64_t work = state.AddSpace(u"Trabalho");
    const std::uint64_t home = state.AddSpace(u"Casa");
    const std::uint64_t folder = state.AddFolder(home, u"Receitas");
    // lastActive orders equally good matches: the larger, the more recent.
    Add(work, u"Planilha de custos", u"https://docs.example.com/sheet", 10, true);
    Add(work, u"Caixa de entrada", u"https://mail.example.com/inbox", 50);
    Add(work, u"Relat\u00F3rio anual", u"https://reports.example.org/2026", 30);
    Add(home, u"Bolo de cenoura", u"https://www.receitas.example/bolo", 20, false, folder);
    Add(home, u"Not\u00EDcias do dia", u"https://news.example.net/", 40);
    Add(home, u"Previs\u00E3o do tempo", u"https://tempo.example/", 60);
  }
  TabId Add(std::uint64_t space, const char16_t* title, const char16_t* url, SteadyNanos last,
            bool pinned = false, std::optional<std::uint64_t> folder = {}) {
    const TabId id = state.AddTab(space, title, url, pinned, folder);
    state.FindTab(id)->lastActive = last;
    return id;
  }

  BrowserState state;
};

TEST_F(TabSearchTest, RanksPrefixThenWordStartThenContainedThenScatteredLettersThenRecentUse) {
  struct Row {
    const char* name;
    std::u16string query;
    std::vector<std::u16string> expected;
  } rows[] = {
      {"a title prefix before scattered letters, those most recent first", u"ca",
       {u"Caixa de entrada", u"Not\u00EDcias do dia", u"Bolo de cenoura", u"Planilha de custos"}},
      {"word starts before scattered letters even when those are more recent", u"de",
       {u"Caixa de entrada", u"Bolo de cenoura", u"Planilha de custos", u"Previs\u00E3o do tempo"}},
      {"accents and case do not matter", u"RELATORIO", {u"Relat\u00F3rio anual"}},
      {"the address without scheme and www", u"receitas", {u"Bolo de cenoura"}},
      {"a word of the address", u"inbox", {u"Caixa de entrada"}},
      {"contained after the word starts", u"ilha", {u"Planilha de custos"}},
      {"letters in order, last", u"pdc", {u"Planilha de custos"}},
      {"spaces around are ignored", u"  noticias ", {u"Not\u00EDcias do dia"}},
      {"nothing matches", u"xyzzy", {}},
      {"an empty query finds nothing", u"   ", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(TitlesOf(SearchTabs(state, row.query)), row.expected);
  }
}

TEST_F(TabSearchTest, ListsAtMostEightWithTheirSpaceAndNeverTheShownTab) {
  const std::uint64_t many = state.AddSpace(u"Muitas");
  for (int i = 0; i < 12; ++i) Add(many, u"Aba", u"https://a.example/", i);
  const std::vector<TabMatch> matches = SearchTabs(state, u"aba");
  ASSERT_EQ(matches.size(), kMaxTabMatches);
  EXPECT_EQ(matches[0].spaceName, u"Muitas");
  EXPECT_EQ(state.FindTab(matches[0].id)->lastActive, 11) << "the most recently used first";

  const TabId shown = state.spaces[0].tabs[1].id;
  EXPECT_TRUE(SearchTabs(state, u"caixa", shown).empty());
  EXPECT_EQ(SearchTabs(state, u"caixa").at(0).spaceName, u"Trabalho");
}

TEST(FoldForSearchTest, FoldsLatinLettersOnly) {
  EXPECT_EQ(FoldForSearch(u"\u00C7\u00C3O \u00E9 \u00DF \u00D7 Zz \u4E2D"), u"cao e \u00DF \u00D7 zz \u4E2D");
}

class CommandBarTabsTest : public ::testing::Test {
 protected:
  CommandBarTabsTest()
      : bar(view,
            {.onSubmit = [this](const std::u16string& t, bool) { submitted.push_back(t); },
             .onClosed = nullptr,
             .focusOwner = nullptr,
             .search = [this](const std::u16string& t) { return MergeCommandBarRows({}, SearchTabs(state, t), t); },
             .onPickTab = [this](TabId id) { picked.push_back(id); },
             .onRunCommand = nullptr}) {
    const std::uint64_t space = state.AddSpace(u"Trabalho");
    first = state.AddTab(space, u"Relat\u00F3rio", u"https://a.example/", false);
    second = state.AddTab(space, u"Relat\u00F3rio final", u"https://b.example/", false);
    state.FindTab(second)->lastActive = 5;
  }

  BrowserState state;
  apptest::FakeCommandBarView view;
  CommandBar bar;
  std::vector<std::u16string> submitted;
  std::vector<TabId> picked;
  TabId first = 0, second = 0;
  const Rect content{244, 0, 1280, 760};
};

TEST_F(CommandBarTabsTest, TypingListsTabsAndTheArrowsSelectOne) {
  bar.Open(false, u"https://a.example/", content);
  EXPECT_TRUE(view.matches.empty()) << "the text the bar opens with lists nothing";
  EXPECT_FALSE(bar.OnArrow(1)) << "no list to move in";

  bar.OnTextEdited(u"relat");
  EXPECT_EQ(TitlesOf(view.matches), (std::vector<std::u16string>{u"Relat\u00F3rio final", u"Relat\u00F3rio"}));
  EXPECT_EQ(view.selected, -1);
  EXPECT_EQ(view.placements.back().height, kCommandBarHeight + 2 * kMatchRowHeight + 8) << "the popup grows";

  const int steps[] = {1, 1, 1, -1, -1, -1, -1};
  const int expected[] = {0, 1, 1, 0, -1, -1, -1};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_TRUE(bar.OnArrow(steps[i]));
    EXPECT_EQ(view.selected, expected[i]) << "step " << i;
  }
  bar.OnTextEdited(u"relatorio f");
  EXPECT_EQ(view.matches.size(), 1u);
  EXPECT_EQ(view.selected, -1) << "new text drops the selection";
}

TEST_F(CommandBarTabsTest, EnterOnASelectedTabPicksItOtherwiseTheTextIsSubmitted) {
  bar.Open(true, u"", content);
  bar.OnTextEdited(u"relat");
  bar.OnArrow(1);
  bar.OnArrow(1);
  bar.OnEnter(u"relat");
  EXPECT_EQ(picked, std::vector<TabId>{first});
  EXPECT_TRUE(submitted.empty());
  EXPECT_FALSE(bar.Visible());

  bar.Open(true, u"", content);
  EXPECT_TRUE(view.matches.empty()) << "a new opening starts without the old list";
  bar.OnTextEdited(u"relat");
  bar.OnEnter(u"relat");
  EXPECT_EQ(submitted, std::vector<std::u16string>{u"relat"}) << "nothing selected: an address or search";

  bar.Open(false, u"", content);
  bar.OnTextEdited(u"final");
  bar.OnMatchClicked(3);  // no such row
  EXPECT_TRUE(bar.Visible());
  bar.OnMatchClicked(0);
  EXPECT_EQ(picked, (std::vector<TabId>{first, second}));
  EXPECT_FALSE(bar.Visible());
}

TEST(MatchRowsTest, RowsLieBelowTheEditBox) {
  struct Row {
    int y;
    int expected;
  } rows[] = {{10, -1}, {49, -1}, {50, 0}, {89, 0}, {90, 1}, {50 + 3 * kMatchRowHeight, -1}};
  for (const Row& row : rows) EXPECT_EQ(MatchRowAt(row.y, 3), row.expected) << row.y;
}

}  // namespace
}  // namespace zelm
