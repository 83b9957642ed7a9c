#include "app/main_window_paint.h"

#include <algorithm>

#include "app/app_texts.h"
#include "app/shell_geometry.h"
#include "ui/chrome_metrics.h"
#include "ui/chrome_parts.h"
#include "ui/crash_card.h"
#include "ui/sidebar.h"
#include "ui/tab_bar.h"
#include "ui/text_formats.h"

namespace zelm {

namespace {

constexpr float kGutter = 10;

bool ChromeShown(const AppSettings& settings, const ChromeInput& input) {
  return settings.sidebarVisible || input.peeking;
}

// The gutters between split panes, each with a grip in its middle that
// lights up under the cursor; a click on one flips the split.
void DrawSplitGutters(const ChromeFrame& f, const RectF& content) {
  const SplitView* split = f.state.ActiveSplit();
  if (!split) return;
  const ThemePalette& p = f.palette;
  const std::size_t n = split->tabIds.size();
  // Gutters run along the pane edges; "across" is a gutter's own thickness.
  const bool sideBySide = split->orientation == SplitOrientation::Horizontal;
  auto rect = [&](float acrossFrom, float acrossTo, float alongFrom, float alongTo) {
    return sideBySide ? RectF{acrossFrom, alongFrom, acrossTo, alongTo}
                      : RectF{alongFrom, acrossFrom, alongTo, acrossTo};
  };
  auto point = [&](float across, float along) {
    return sideBySide ? PointF{across, along} : PointF{along, across};
  };
  const float start = sideBySide ? content.left : content.top;
  const float length = sideBySide ? content.Width() : content.Height();
  const float alongFrom = sideBySide ? content.top : content.left;
  const float alongTo = sideBySide ? content.bottom : content.right;
  const float middle = (alongFrom + alongTo) / 2;
  const float pane =
      std::max(length - kGutter * static_cast<float>(n - 1), 0.0f) / static_cast<float>(n);
  for (std::size_t i = 1; i < n; ++i) {
    const float fi = static_cast<float>(i);
    const float at = start + fi * pane + (fi - 1) * kGutter;
    const float centre = at + kGutter / 2;
    const RectF gutter = rect(at, at + kGutter, alongFrom, alongTo);
    const bool hovered = f.input.hoverKind == HitKind::HitSplitGutter && f.input.hoverId == i;
    f.canvas.FillRect(gutter, p.panelBackground);
    f.canvas.DrawLine(point(centre, alongFrom), point(centre, alongTo), p.border, 1);
    Register(f.regions, gutter, HitKind::HitSplitGutter, i, ButtonTooltip(f, HitKind::HitSplitGutter));
    f.canvas.FillRoundedRect(rect(at + 1, at + 9, middle - 22, middle + 22), 4,
                             hovered ? p.accent : p.border);
    for (float d : {-6.0f, 0.0f, 6.0f}) {
      f.canvas.FillEllipse(point(centre, middle + d), 1.4f, 1.4f,
                           hovered ? p.windowBackground : p.mutedText);
    }
  }
}

// Shown while no tab has a web view: a field-like card that opens the
// command bar, and the main shortcuts below it.
void DrawEmptyContentCard(const ChromeFrame& f, const RectF& content) {
  const float cw = content.Width(), ch = content.Height();
  if (cw < 240 || ch < 140) return;
  const ThemePalette& p = f.palette;
  const float w = std::min(cw - 64, 540.0f);
  const float x = content.left + (cw - w) / 2;
  const float y = content.top + std::max((ch - 46) / 3, 48.0f);
  const RectF card{x, y, x + w, y + 46};
  Register(f.regions, card, HitKind::HitAddress, 0, ButtonTooltip(f, HitKind::HitAddress));
  f.canvas.FillRoundedRect(card, 12, p.raisedFill);
  f.canvas.OutlineRoundedRect(card, 12, p.border, 1.25f);
  f.canvas.DrawText(texts::kEmptyPageAddress, bodyFormat, {x + 16, y, x + w - 16, y + 46}, p.mutedText);
  f.canvas.DrawText(texts::kEmptyPageShortcuts, smallCenteredFormat,
                    {content.left + 16, y + 60, content.right - 16, y + 82}, p.mutedText);
}

}  // namespace

void PaintMainWindow(Canvas& canvas, const MainWindowPaint& paint, HitRegions& regions,
                     ScrollAreas* scroll) {
  regions.clear();
  ScrollAreas drawn;
  const ChromeFrame frame{canvas,         paint.palette, paint.width, paint.height, paint.state,
                          paint.settings, paint.input,   regions,     drawn};
  const Rect beside = ComputeContentRect({0, 0, static_cast<int>(paint.width), static_cast<int>(paint.height)},
                                         paint.settings, paint.settings.sidebarVisible || paint.input.peeking);
  const RectF content = ToRectF(ContentAboveNotices(beside, paint.notices.size()));
  if (!paint.hostHasWebViews) canvas.Clear(paint.palette.windowBackground);
  if (ChromeShown(paint.settings, paint.input)) {
    const TabBarPosition pos = paint.settings.tabBarPosition;
    if (pos == TabBarPosition::Top || pos == TabBarPosition::Bottom) {
      DrawTabBar(frame);
    } else if (UsesCompactSidebar(paint.settings)) {
      DrawCompactSidebar(frame);
    } else {
      DrawSidebar(frame);
    }
  }
  DrawSplitGutters(frame, content);
  for (const CrashedPane& pane : paint.crashedPanes) {
    const bool hovered = paint.input.hoverKind == HitKind::HitReloadCrashed && paint.input.hoverId == pane.tab;
    DrawCrashCard(canvas, paint.palette, pane.rect, pane.tab, hovered, regions);
  }
  if (!paint.hostHasWebViews) DrawEmptyContentCard(frame, content);
  DrawNoticeLine(canvas, paint.palette,
                 {content.left, content.bottom, content.right, static_cast<float>(beside.bottom)}, paint.notices,
                 paint.input, regions);
  if (scroll) *scroll = drawn;
}

}  // namespace zelm
