#include <algorithm>
#include <optional>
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
      : f_(f), p_(f.palette), span_(span), s_(std::min(span.width - 16, 36.0f)),
        x_(span.left + (span.width - s_) / 2), bottom_(f.height - 80) {}

  void DrawTop() {
    DrawToolButton(f_, HitKind::HitToggleSidebar, {x_, y_, x_ + s_, y_ + 30}, 8,
                   !f_.settings.sidebarVisible);
    y_ += 34;
    DrawToolButton(f_, HitKind::HitNewTab, {x_, y_, x_ + s_, y_ + 30}, 8, false);
    y_ += 34;
    Divider();
  }

  // Pinned tiles, a divider, the split group and the other tiles scroll
  // together between the top buttons and the footer.
  void DrawTabs(const Space& space) {
    split_ = SplitMembers(space);
    LayOut(space);
    ScrollArea& area = f_.scroll.list;
    area.vertical = true;
    area.viewport = {span_.left, y_, span_.left + span_.width, std::max(bottom_, y_)};
    area.extent = items_.empty() ? 0 : items_.back().top + items_.back().height - y_;
    area.offset = FitScroll(f_.input.scroll.list, area.Length(), area.extent, Reveal());
    const float shift = -area.offset;
    f_.canvas.PushClip(area.viewport);
    for (const Item& item : items_) {
      const float top = item.top + shift;
      if (top + item.height <= area.viewport.top) continue;
      if (top >= area.viewport.bottom) break;
      switch (item.kind) {
        case Item::Kind::Tile: Tile(*item.tab, top); break;
        case Item::Kind::Divider: DividerAt(top); break;
        case Item::Kind::Split: SplitGroup(top); break;
      }
    }
    f_.canvas.PopClip();
    DrawScrollIndicator(f_, area);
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
  struct Item {
    enum class Kind { Tile, Divider, Split } kind;
    float top = 0;
    float height = 0;
    const Tab* tab = nullptr;
  };

  void LayOut(const Space& space) {
    float y = y_;
    const auto tiles = [&](bool pinned) {
      for (const Tab& tab : space.tabs) {
        if (tab.pinned != pinned || ContainsTab(split_, tab.id)) continue;
        items_.push_back({Item::Kind::Tile, y, s_, &tab});
        y += s_ + 6;
      }
    };
    tiles(true);
    if (!items_.empty()) {
      items_.push_back({Item::Kind::Divider, y, 10});
      y += 10;
    }
    if (!split_.empty()) {
      const float height = 26 * static_cast<float>(split_.size());
      items_.push_back({Item::Kind::Split, y, height});
      y += height + 6;
    }
    tiles(false);
  }

  std::optional<ScrollSpan> Reveal() const {
    const TabId id = f_.input.scroll.reveal;
    if (id == 0) return std::nullopt;
    for (const Item& item : items_) {
      if ((item.tab && item.tab->id == id) || (item.kind == Item::Kind::Split && ContainsTab(split_, id))) {
        return ScrollSpan{item.top - y_, item.top - y_ + item.height};
      }
    }
    return std::nullopt;
  }

  void Divider() {
    DividerAt(y_);
    y_ += 10;
  }

  void DividerAt(float y) { f_.canvas.DrawLine({x_ + 4, y + 2}, {x_ + s_ - 4, y + 2}, p_.border, 1); }

  void SplitGroup(float y) {
    const float n = static_cast<float>(split_.size());
    const RectF group{x_, y, x_ + s_, y + 26 * n};
    f_.canvas.FillRoundedRect(group, 9, p_.raisedFill);
    f_.canvas.OutlineRoundedRect(group, 9, p_.accent, 1.4f);
    for (std::size_t j = 0; j < split_.size(); ++j) {
      const Tab* tab = f_.state.FindTab(split_[j]);
      if (!tab) continue;
      const float top = y + 26 * static_cast<float>(j);
      const RectF member{x_, top, x_ + s_, top + 26};
      RegisterClipped(f_.regions, member, f_.scroll.list.viewport, HitKind::HitTab, tab->id);
      if (j > 0) f_.canvas.DrawLine({x_ + 5, top}, {x_ + s_ - 5, top}, p_.border, 1);
      f_.canvas.DrawText(InitialOf(tab->title), smallCenteredFormat, member, p_.accent);
    }
  }

  void Tile(const Tab& tab, float y) {
    const RectF box{x_, y, x_ + s_, y + s_};
    RegisterClipped(f_.regions, box, f_.scroll.list.viewport, HitKind::HitTab, tab.id);
    DrawTabTile(f_, tab, box, 9);
    f_.canvas.DrawText(InitialOf(tab.title), bodyBoldCenteredFormat, box,
                       tab.visible ? p_.accent : p_.text);
    DrawStateDot(f_, tab, {box.right - 6, box.top + 6}, 2.3f);
  }

  const ChromeFrame& f_;
  const ThemePalette& p_;
  const SidebarSpan span_;
  const float s_, x_, bottom_;
  float y_ = 30;
  std::vector<TabId> split_;
  std::vector<Item> items_;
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
