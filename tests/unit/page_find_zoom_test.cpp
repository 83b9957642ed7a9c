// The find bar's states and the zoom steps with their per-site memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/page_find.h"
#include "app/page_zoom.h"
#include "app/shell_commands.h"

namespace zelm {
namespace {

// An engine stand-in that keeps every request and answers when told.
struct FindRecorder {
  struct Call {
    TabId tab;
    std::u16string text;
    bool backward;
    // Held rather than run, so a test can answer requests in whatever order it likes, or after the
    // bar has closed.
    FindCompletion done;
  };
  std::vector<Call> calls;
  // While this is false the find callback returns false and records nothing, so `calls` does not
  // grow and no completion is ever available to run.
  bool hasPage = true;
  int changes = 0;

  PageFind Make() {
    // Both callbacks capture `this`, so the recorder has to outlive the PageFind and must not
    // move. The tests declare it first, which means it is destroyed last.
    return PageFind(
        [this](TabId tab, std::u16string_view text, bool backward, FindCompletion done) {
          if (!hasPage) return false;
          // The text arrives as a view, so the record makes its own copy to compare against later.
          calls.push_back({tab, std::u16string(text), backward, std::move(done)});
          return true;
        },
        [this] { ++changes; });
  }
};

TEST(FindCountTextTest, SaysWhereTheActiveMatchIsOrThatThereIsNone) {
  struct Row {
    const char* name;
    FindBarState state;
    std::u16string expected;
  };
  // The last flag of each state says whether the engine has answered: {3, 17} gives an empty text
  // while it is false and "3 de 17" once it is true. The numbers are the active match, then the
  // total.
  const Row rows[] = {
      {"nothing typed", {true, u"", {0, 0}, true}, u""},
      {"waiting for the engine", {true, u"zelm", {3, 17}, false}, u""},
      {"third of seventeen", {true, u"zelm", {3, 17}, true}, u"3 de 17"},
      {"no match", {true, u"zelm", {0, 0}, true}, u"Nenhum resultado"},
      {"active beyond the count is capped", {true, u"zelm", {9, 4}, true}, u"4 de 4"},
  };
  for (const Row& row : rows) EXPECT_EQ(FindCountText(row.state), row.expected) << row.name;
}

TEST(PageFindTest, TypingFindsAsYouTypeAndOnlyTheNewestAnswerCounts) {
  FindRecorder engine;
  PageFind find = engine.Make();
  find.Open(7);
  EXPECT_TRUE(engine.calls.empty()) << "an empty bar asks nothing";
  find.OnTextEdited(7, u"z");
  find.OnTextEdited(7, u"ze");
  // An assertion that stops the test, because `calls[1]` is indexed right below.
  ASSERT_EQ(engine.calls.size(), 2u);
  EXPECT_EQ(engine.calls[1].text, u"ze");
  EXPECT_FALSE(engine.calls[1].backward);

  // Answered newest first. If the 40 for "z" were accepted afterwards, the bar would show "1 de
  // 40" beside the text "ze".
  engine.calls[1].done({1, 17});
  engine.calls[0].done({1, 40});  // the slower answer for "z" arrives last
  EXPECT_EQ(FindCountText(find.StateOf(7)), u"1 de 17");

  // A step sends the bar's current text again with a direction, so the two steps take the list
  // from 2 requests to 4.
  find.Step(7, false);
  find.Step(7, true);
  ASSERT_EQ(engine.calls.size(), 4u);
  EXPECT_EQ(engine.calls[2].text, u"ze");
  EXPECT_FALSE(engine.calls[2].backward);
  EXPECT_TRUE(engine.calls[3].backward);
  // Request 2 is left unanswered on purpose: the count follows the newest request and does not
  // wait for the one before it. The 17 stands for stepping back past the first match.
  engine.calls[3].done({17, 17});
  EXPECT_EQ(FindCountText(find.StateOf(7)), u"17 de 17");

  find.OnTextEdited(7, u"");
  EXPECT_EQ(engine.calls.back().text, u"") << "clearing the text clears the highlight";
  EXPECT_EQ(FindCountText(find.StateOf(7)), u"");
}

TEST(PageFindTest, EscapeClosesAndClearsButTheTextComesBackWithTheBar) {
  FindRecorder engine;
  PageFind find = engine.Make();
  find.Open(7);
  find.OnTextEdited(7, u"zelm");
  // This is the answer to the request for "zelm", kept aside to be delivered once Close has
  // already sent the empty request.
  FindCompletion late = engine.calls[0].done;
  find.Close(7);
  EXPECT_FALSE(find.IsOpen(7));
  EXPECT_EQ(engine.calls.back().text, u"") << "the highlight is cleared";
  // Close keeps the text, so accepting this late {2, 5} would leave a count on a bar that is no
  // longer open.
  late({2, 5});
  EXPECT_FALSE(find.StateOf(7).answered) << "an answer after closing shows nothing";

  // Unlike the first Open, which had no text and asked nothing, this one has to send a request by
  // itself.
  find.Open(7);
  EXPECT_EQ(find.StateOf(7).text, u"zelm");
  EXPECT_EQ(engine.calls.back().text, u"zelm") << "reopening highlights the matches again";
}

TEST(PageFindTest, EachTabKeepsItsOwnBar) {
  FindRecorder engine;
  PageFind find = engine.Make();
  find.Open(1);
  find.OnTextEdited(1, u"alpha");
  engine.calls.back().done({1, 3});
  EXPECT_FALSE(find.IsOpen(2));
  find.Step(2, false);  // F3 on a tab without a bar opens it
  EXPECT_TRUE(find.IsOpen(2));
  EXPECT_EQ(find.StateOf(2).text, u"");
  EXPECT_EQ(FindCountText(find.StateOf(1)), u"1 de 3");
  // Both tabs share one request list, so `back()` is tab 2's request here. Its {0, 0} must not
  // disturb the 1 of 3 that tab 1 holds.
  find.OnTextEdited(2, u"beta");
  engine.calls.back().done({0, 0});
  EXPECT_EQ(FindCountText(find.StateOf(2)), u"Nenhum resultado");
  EXPECT_EQ(FindCountText(find.StateOf(1)), u"1 de 3");
}

TEST(PageFindTest, ATabWithoutAPageHasNoMatchesAndANavigationDropsTheCount) {
  FindRecorder engine;
  // With the request refused no answer will come, so the bar has to settle on "no match" itself
  // instead of waiting.
  engine.hasPage = false;
  PageFind find = engine.Make();
  find.Open(4);
  find.OnTextEdited(4, u"x");
  EXPECT_EQ(FindCountText(find.StateOf(4)), u"Nenhum resultado");

  engine.hasPage = true;
  // The step resends the kept "x". It is the first request recorded in this test, so `back()`
  // below depends on it having been sent.
  find.Step(4, false);
  engine.calls.back().done({2, 9});
  EXPECT_EQ(FindCountText(find.StateOf(4)), u"2 de 9");
  find.OnPageChanged(4);
  EXPECT_EQ(FindCountText(find.StateOf(4)), u"") << "the count belonged to the page before";
}

TEST(FindBarLayoutTest, SitsTopRightInsideTheContentAndItsButtonsAreHit) {
  const FindBarLayout wide = PlaceFindBar({200, 0, 1200, 800});
  // The content ends at x 1200 and starts at y 0, so a margin of 10 puts the right edge at 1190
  // and the top at 10. The left edge follows from the fixed width.
  EXPECT_EQ(wide.bar, (Rect{1200 - 10 - kFindBarWidth, 10, 1190, 10 + kFindBarHeight}));
  const FindBarLayout narrow = PlaceFindBar({0, 0, 200, 600});
  // Content only 200 wide leaves 180 between the two margins of 10, and the bar takes exactly that
  // instead of its usual width.
  EXPECT_EQ(narrow.bar.left, 10);
  EXPECT_EQ(narrow.bar.right, 190);
  for (const FindBarLayout& l : {wide, narrow}) {
    EXPECT_LE(l.edit.right, l.count.left);
    EXPECT_LE(l.count.right, l.previous.left);
    // Compared with the bar's width, not its right edge: the parts are placed relative to the
    // bar's own left side, and the points given to FindBarButtonAt use the same coordinates.
    EXPECT_LE(l.close.right, l.bar.Width());
    const auto centre = [](const Rect& r) { return std::pair{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; };
    EXPECT_EQ(FindBarButtonAt(l, centre(l.previous).first, centre(l.previous).second), FindBarButton::Previous);
    EXPECT_EQ(FindBarButtonAt(l, centre(l.next).first, centre(l.next).second), FindBarButton::Next);
    EXPECT_EQ(FindBarButtonAt(l, centre(l.close).first, centre(l.close).second), FindBarButton::Close);
    EXPECT_EQ(FindBarButtonAt(l, centre(l.edit).first, centre(l.edit).second), FindBarButton::None);
  }
}

TEST(ZoomStepTest, WalksTheStepsAndStopsAtTheEnds) {
  struct Row {
    int from, direction, expected;
  };
  // 105 lies between steps, so it goes to the neighbour in the given direction, 110 or 100. Values
  // outside the range come back to its ends: 600 down gives 500 and 10 up gives 25. Direction 0
  // resets to 100.
  const Row rows[] = {
      {100, 1, 110}, {100, -1, 90},  {90, -1, 80},   {500, 1, 500}, {25, -1, 25},  {400, 1, 500},
      {33, -1, 25},  {105, 1, 110},  {105, -1, 100}, {600, -1, 500}, {10, 1, 25},  {250, 0, 100},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ZoomStep(row.from, row.direction), row.expected) << row.from << " by " << row.direction;
  }
  EXPECT_EQ(ZoomIndicatorText(125), u"125%");
}

struct ZoomRecorder {
  std::vector<std::pair<TabId, int>> applied;  // percent, rounded
  PageZoom Make(bool remember) {
    return PageZoom(remember, [this](TabId tab, double factor) {
      // A product just under a whole percent would lose one in the cast; adding 0.5 first turns
      // 109.99 into 110.
      applied.emplace_back(tab, static_cast<int>(factor * 100 + 0.5));
    });
  }
};

TEST(PageZoomTest, ANormalWindowRemembersEachSiteForEveryTabOfIt) {
  ZoomRecorder engine;
  PageZoom zoom = engine.Make(true);
  EXPECT_EQ(zoom.Change(1, u"https://a.example/one", 1), 110);
  EXPECT_EQ(zoom.Change(1, u"https://a.example/one", 1), 125);
  EXPECT_EQ(engine.applied.back(), (std::pair<TabId, int>{1, 125}));

  // The capital letter in the host is deliberate: sites are matched without regard to case, so tab
  // 2 picks up the 125 set from tab 1.
  zoom.OnSourceChanged(2, u"https://A.example/two");  // the same site in another tab
  EXPECT_EQ(zoom.LevelOf(2), 125);
  zoom.OnSourceChanged(4, u"https://c.example/");
  EXPECT_EQ(zoom.Change(2, u"https://a.example/two", 1), 150);
  EXPECT_EQ(zoom.LevelOf(1), 150) << "an open tab of the site follows at once";
  EXPECT_EQ(zoom.LevelOf(4), 100) << "a tab of another site does not";
  // Searches the whole list instead of its end, so the test does not depend on the order in which
  // tabs 1 and 2 are told.
  EXPECT_NE(std::find(engine.applied.begin(), engine.applied.end(), std::pair<TabId, int>{1, 150}),
            engine.applied.end())
      << "and its page is told";
  // Brings the site from 150 back to 125, the level tab 1 must find again after its visit to the
  // other site.
  zoom.Change(2, u"https://a.example/two", -1);
  zoom.OnSourceChanged(1, u"https://b.example/");
  EXPECT_EQ(zoom.LevelOf(1), 100) << "another site has its own level";
  EXPECT_EQ(engine.applied.back(), (std::pair<TabId, int>{1, 100}));
  zoom.OnSourceChanged(1, u"https://a.example/back");
  EXPECT_EQ(zoom.LevelOf(1), 125);

  EXPECT_EQ(zoom.Change(2, u"https://a.example/two", 0), 100) << "Ctrl+0 resets";
  zoom.OnSourceChanged(3, u"https://a.example/three");
  EXPECT_EQ(zoom.LevelOf(3), 100) << "and the site is forgotten";
}

TEST(PageZoomTest, APrivateWindowRemembersNoSite) {
  ZoomRecorder engine;
  PageZoom zoom = engine.Make(false);
  zoom.OnSourceChanged(1, u"https://a.example/");
  EXPECT_EQ(zoom.Change(1, u"https://a.example/", -1), 90);
  // With no site memory the level belongs to the tab: 90 survives a move within a.example, and
  // leaving for b.example below drops it to 100.
  zoom.OnSourceChanged(1, u"https://a.example/next");
  EXPECT_EQ(zoom.LevelOf(1), 90) << "the tab keeps its level on the same site";
  zoom.OnSourceChanged(2, u"https://a.example/");
  EXPECT_EQ(zoom.LevelOf(2), 100) << "another tab does not inherit it";
  zoom.OnSourceChanged(1, u"https://b.example/");
  EXPECT_EQ(zoom.LevelOf(1), 100);
}

TEST(PageKeysTest, MapToTheirCommandsWithoutTakingTheOtherShortcuts) {
  using K = ShortcutKey;
  using C = ShellCommand;
  struct Row {
    K key;
    KeyModifiers mods;
    C expected;
  };
  // The modifiers are given in the order ctrl, shift, alt.
  const KeyModifiers none{}, ctrl{true, false, false}, ctrlShift{true, true, false}, shift{false, true, false},
      alt{false, false, true};
  // The rows ending in None matter as much as the others: Ctrl+Escape, plain F, Alt+F and
  // Ctrl+Shift+S must not trigger a command. Ctrl+P and Ctrl+Shift+P differ only by Shift and lead
  // to different commands.
  const Row rows[] = {
      {K::F, ctrl, C::OpenFind},        {K::F3, none, C::FindNext},        {K::F3, shift, C::FindPrevious},
      {K::Equal, ctrl, C::ZoomIn},      {K::Equal, ctrlShift, C::ZoomIn},  {K::Plus, ctrlShift, C::ZoomIn},
      {K::Minus, ctrl, C::ZoomOut},     {K::Digit0, ctrl, C::ZoomReset},   {K::P, ctrl, C::PrintToPdf},
      {K::P, ctrlShift, C::TogglePinShownTab}, {K::U, ctrl, C::ViewSource}, {K::S, ctrl, C::SavePage},
      {K::Escape, none, C::StopLoading}, {K::Escape, ctrl, C::None},      {K::F, none, C::None},
      {K::F, alt, C::None},             {K::S, ctrlShift, C::None},        {K::Digit1, ctrl, C::GoToTab1},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ShortcutCommand(row.key, row.mods), row.expected)
        << static_cast<int>(row.key) << " ctrl=" << row.mods.ctrl << " shift=" << row.mods.shift;
  }
}

}  // namespace
}  // namespace zelm
