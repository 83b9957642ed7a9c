#include <algorithm>
#include <string>

#include "ui/chrome_parts.h"
#include "ui/chrome_text.h"
#include "ui/sidebar.h"
#include "ui/text_formats.h"

namespace zelm {

namespace {

// The icon column: items of side s centred at x, stacked from a running y.
class CompactColumn {
 public:
  CompactColumn(const ChromeFrame& f, SidebarSpan span)
      : f_(f), p_(f.palette), s_(std::min(span.width - 16, 36.0f)),
        x_(span.left + (span.width - s_) / 2), bottom_(f.height - 80) {}

  void DrawTop() {
    DrawToolButton(f_, HitKind::HitToggleSidebar, {x_, y_, x_ + s_, y_ + 30}, 8,
                   !f_.settings.sidebarVisible);
    y_ += 34;
    DrawToolButton(f_, HitKind::HitNewTab, {x_, y_, x_ + s_, y_ + 30}, 8, false);
    y_ += 34;
    Divider();
  }

  void DrawTabs(const Space& space) {
    const std::vector<TabId> split = SplitMembers(space);
    bool anyPinned = false;
    for (const Tab& tab : space.tabs) {
      if (!tab.pinned || ContainsTab(split, tab.id)) continue;
      anyPinned = true;
      Tile(tab);
    }
    if (anyPinned && y_ + 10 < bottom_) Divider();
    if (!split.empty()) SplitGroup(split);
    for (const Tab& tab : space.tabs) {
      if (!tab.pinned && !ContainsTab(split, tab.id)) Tile(tab);
    }
  }

  void DrawFooter() {
    const float h = f_.height;
    f_.canvas.DrawLine({x_ + 4, h - 74}, {x_ + s_ - 4, h - 74}, p_.border, 1);
    const auto& spaces = f_.state.spaces;
    if (!spaces.empty()) {
      // One chip for all spaces: it names the active space and a click moves
      // on to the next one, wrapping around.
      const auto active = std::find_if(spaces.begin(), spaces.end(), [&](const Space& sp) {
        return sp.id == f_.state.activeSpaceId;
      });
      const bool found = active != spaces.end();
      const Space& next = !found || active + 1 == spaces.end() ? spaces.front() : *(active + 1);
      DrawSpaceChip(f_, next.id, {x_, h - 66, x_ + s_, h - 40}, 7, true,
                    found ? InitialOf(active->name) : u"S");
    }
    const float top = spaces.empty() ? h - 66 : h - 34;
    DrawToolButton(f_, HitKind::HitSettings, {x_, top, x_ + s_, top + 28}, 7, false);
  }

 private:
  void Divider() {
    f_.canvas.DrawLine({x_ + 4, y_ + 2}, {x_ + s_ - 4, y_ + 2}, p_.border, 1);
    y_ += 10;
  }

  void SplitGroup(const std::vector<TabId>& split) {
    const float n = static_cast<float>(split.size());
    if (y_ + 26 * n > bottom_) return;
    const RectF group{x_, y_, x_ + s_, y_ + 26 * n};
    f_.canvas.FillRoundedRect(group, 9, p_.raisedFill);
    f_.canvas.OutlineRoundedRect(group, 9, p_.accent, 1.4f);
    for (std::size_t j = 0; j < split.size(); ++j) {
      const Tab* tab = f_.state.FindTab(split[j]);
      if (!tab) continue;
      const float top = y_ + 26 * static_cast<float>(j);
      const RectF member{x_, top, x_ + s_, top + 26};
      Register(f_.regions, member, HitKind::HitTab, tab->id);
      if (j > 0) f_.canvas.DrawLine({x_ + 5, top}, {x_ + s_ - 5, top}, p_.border, 1);
      f_.canvas.DrawText(InitialOf(tab->title), smallCenteredFormat, member, p_.accent);
    }
    y_ += 26 * n + 6;
  }

  void Tile(const Tab& tab) {
    if (y_ + s_ > bottom_) return;
    const RectF box{x_, y_, x_ + s_, y_ + s_};
    Register(f_.regions, box, HitKind::HitTab, tab.id);
    DrawTabTile(f_, tab, box, 9);
    f_.canvas.DrawText(InitialOf(tab.title), bodyBoldCenteredFormat, box,
                       tab.visible ? p_.accent : p_.text);
    DrawStateDot(f_, tab.state, {box.right - 6, box.top + 6}, 2.3f);
    y_ += s_ + 6;
  }

  const ChromeFrame& f_;
  const ThemePalette& p_;
  const float s_, x_, bottom_;
  float y_ = 30;
};

}  // namespace

void DrawCompactSidebar(const ChromeFrame& f) {
  const SidebarSpan span = SidebarSpanOf(f);
  DrawSidebarPanel(f, span);
  const float cell = (span.width - 12) / 3;
  for (int i = 0; i < 3; ++i) {
    const float x = span.left + 4 + static_cast<float>(i) * (cell + 2);
    DrawWindowButton(f, kWindowButtonKinds[i], {x, 6, x + cell, 24}, 4);
  }
  CompactColumn column(f, span);
  column.DrawTop();
  if (const Space* space = f.state.ActiveSpace()) column.DrawTabs(*space);
  column.DrawFooter();
}

}  // namespace zelm
