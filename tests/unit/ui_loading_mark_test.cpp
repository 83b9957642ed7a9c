// The loading mark: every way the chrome draws a tab (sidebar row, pinned
// tile, compact column, top bar) shows it while the tab's page loads, and
// only then.
#include <gtest/gtest.h>

#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Box;
using uitest::ChromeHarness;
using uitest::Op;

// The mark is the one ring drawn with a 1.6 stroke in the accent colour.
int LoadingMarksIn(const ChromeHarness& h, const RectF& box) {
  int marks = 0;
  for (const uitest::Call& c : h.canvas.calls) {
    if (c.op == Op::OutlineEllipse && c.stroke == 1.6f && c.color == h.palette.accent && c.from.x >= box.left &&
        c.from.x <= box.right && c.from.y >= box.top && c.from.y <= box.bottom) {
      ++marks;
    }
  }
  return marks;
}

TEST(UiLoadingMark, EveryTabShapeShowsItOnlyWhileLoading) {
  struct Row {
    const char* name;
    bool pinned;
    TabBarPosition position;
    std::int32_t sidebarWidth;
  };
  const Row rows[] = {
      {"sidebar row", false, TabBarPosition::Left, 244},
      {"pinned tile", true, TabBarPosition::Left, 244},
      {"compact column", false, TabBarPosition::Left, 64},
      {"top bar", false, TabBarPosition::Top, 244},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ChromeHarness h;
    h.settings.tabBarPosition = row.position;
    h.settings.sidebarWidth = row.sidebarWidth;
    const std::uint64_t space = h.state.AddSpace(u"Trabalho");
    const TabId loading = h.state.AddTab(space, u"Loading", u"https://a.example/", row.pinned);
    const TabId resting = h.state.AddTab(space, u"Resting", u"https://b.example/", row.pinned);
    h.state.FindTab(loading)->state = TabState::Loaded;
    h.state.FindTab(resting)->state = TabState::Loaded;
    h.input.loading = {loading};
    h.Paint();
    EXPECT_EQ(LoadingMarksIn(h, Box(h.Region(HitKind::HitTab, loading))), 1);
    EXPECT_EQ(LoadingMarksIn(h, Box(h.Region(HitKind::HitTab, resting))), 0);
    h.input.loading.clear();
    h.Paint();
    EXPECT_EQ(LoadingMarksIn(h, Box(h.Region(HitKind::HitTab, loading))), 0) << "the mark goes with the load";
  }
}

TEST(UiLoadingMark, ASidebarRowMakesRoomForItBeforeTheTitle) {
  ChromeHarness h;
  const std::uint64_t space = h.state.AddSpace(u"Trabalho");
  const TabId t = h.state.AddTab(space, u"Row", u"https://a.example/", false);
  h.state.FindTab(t)->state = TabState::LightSleep;
  h.Paint();
  ASSERT_NE(h.canvas.Text(u"\u2218 Row"), nullptr);
  const RectF resting = h.canvas.Text(u"\u2218 Row")->rect;
  h.input.loading = {t};
  h.Paint();
  ASSERT_NE(h.canvas.Text(u"\u2218 Row"), nullptr);
  const RectF loading = h.canvas.Text(u"\u2218 Row")->rect;
  EXPECT_LT(loading.right, resting.right);
  EXPECT_EQ(LoadingMarksIn(h, {loading.right, loading.top, resting.right, loading.bottom}), 1)
      << "the mark sits where the title gave way";
}

TEST(UiLoadingMark, TheReloadButtonIsAStopButtonWhileTheShownTabLoads) {
  for (const TabBarPosition position : {TabBarPosition::Left, TabBarPosition::Top}) {
    SCOPED_TRACE(static_cast<int>(position));
    ChromeHarness h;
    h.settings.tabBarPosition = position;
    const std::uint64_t space = h.state.AddSpace(u"Trabalho");
    const TabId shown = h.state.AddTab(space, u"Shown", u"https://a.example/", false);
    const TabId hidden = h.state.AddTab(space, u"Hidden", u"https://b.example/", false);
    h.state.ActivateTab(shown, 1);
    const auto crossed = [&h] {
      const RectF button = Box(h.Region(HitKind::HitReload));
      int lines = 0;
      for (const uitest::Call& c : h.canvas.calls) {
        if (c.op == Op::Line && c.from.x >= button.left && c.to.x <= button.right && c.from.y >= button.top &&
            c.from.y <= button.bottom) {
          ++lines;
        }
      }
      return lines == 2;
    };
    h.input.loading = {hidden};
    h.Paint();
    EXPECT_FALSE(crossed()) << "a hidden tab's load leaves the button alone";
    h.input.loading = {shown};
    h.Paint();
    EXPECT_TRUE(crossed());
  }
}

}  // namespace
}  // namespace zelm
