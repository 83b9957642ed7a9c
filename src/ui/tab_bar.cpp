#include "ui/tab_bar.h"

#include <algorithm>
#include <optional>
#include <string>

#include "ui/chrome_metrics.h"
#include "ui/chrome_parts.h"
#include "ui/chrome_text.h"
#include "ui/chrome_texts.h"
#include "ui/text_formats.h"

namespace zelm {

namespace {

class TabBarPainter {
 public:
  explicit TabBarPainter(const ChromeFrame& f)
      : f_(f), p_(f.palette), g_(TabBarGeometryOf(f.settings, f.height)),
        top_(g_.BandTop()), bottom_(g_.BandBottom()), x0_(g_.compact ? 128.0f : 264.0f),
        t_(f.width - 8) {}

  void Draw() {
    Background();
    LeftButtons();
    if (!g_.compact) AddressButton();
    RightSide();
    const Space* space = f_.state.ActiveSpace();
    if (!space) return;
    const std::vector<TabId> split = SplitMembers(*space);
    if (!split.empty()) SplitGroup(split);
    Tabs(*space, split);
  }

 private:
  RectF Band(float left, float right) const { return {left, top_, right, bottom_}; }

  void Background() {
    const float y = g_.top, e = g_.height;
    f_.canvas.FillRect({0, y, f_.width, y + e}, p_.panelBackground);
    const float lineY = f_.settings.tabBarPosition == TabBarPosition::Bottom ? y : y + e;
    f_.canvas.DrawLine({0, lineY}, {f_.width, lineY}, p_.border, 1);
  }

  void LeftButtons() {
    const std::pair<HitKind, float> buttons[] = {{HitKind::HitBack, 8},
                                                 {HitKind::HitForward, 36},
                                                 {HitKind::HitReload, 64},
                                                 {HitKind::HitNewTab, 96}};
    for (const auto& [kind, x] : buttons) DrawToolButton(f_, kind, Band(x, x + 26), 6, false);
  }

  void AddressButton() {
    const RectF box = Band(128, 258);
    Register(f_.regions, box, HitKind::HitAddress);
    f_.canvas.FillRoundedRect(
        box, 7, f_.input.hoverKind == HitKind::HitAddress ? p_.hoverFill : p_.controlFill);
    f_.canvas.DrawText(texts::kTabBarAddress, smallCenteredFormat, box, p_.mutedText);
  }

  // Built from the right edge inwards; t_ ends as the tab area's right limit.
  void RightSide() {
    if (f_.settings.tabBarPosition == TabBarPosition::Top) {
      for (int i = 2; i >= 0; --i) {
        t_ -= 30;
        DrawWindowButton(f_, kWindowButtonKinds[i], Band(t_, t_ + 28), 6);
      }
      t_ -= 6;
    }
    t_ -= 28;
    DrawToolButton(f_, HitKind::HitSettings, Band(t_, t_ + 28), 6, false);
    t_ -= 30;
    DrawToolButton(f_, HitKind::HitToggleSidebar, Band(t_, t_ + 28), 6,
                   !f_.settings.sidebarVisible);
    const float chip = g_.compact ? 30.0f : 60.0f;
    const auto& spaces = f_.state.spaces;
    // The last spaces keep their chips when room runs out.
    for (auto it = spaces.rbegin(); it != spaces.rend(); ++it) {
      t_ -= chip + 4;
      if (t_ < x0_ + 80) break;
      DrawSpaceChip(f_, it->id, Band(t_, t_ + chip), 6, it->id == f_.state.activeSpaceId,
                    g_.compact ? InitialOf(it->name) : it->name);
    }
    t_ -= 10;
  }

  void SplitGroup(const std::vector<TabId>& split) {
    const float k = g_.compact ? 26.0f : 84.0f;
    const float n = static_cast<float>(split.size());
    if (t_ < x0_ + n * k) return;
    const RectF group = Band(x0_, x0_ + n * k);
    f_.canvas.FillRoundedRect(group, 7, p_.raisedFill);
    f_.canvas.OutlineRoundedRect(group, 7, p_.accent, 1.35f);
    for (std::size_t i = 0; i < split.size(); ++i) {
      const Tab* tab = f_.state.FindTab(split[i]);
      if (!tab) continue;
      const float left = x0_ + static_cast<float>(i) * k;
      const RectF segment = Band(left, left + k);
      if (i > 0) f_.canvas.DrawLine({left, top_ + 5}, {left, bottom_ - 5}, p_.border, 1);
      if (g_.compact) {
        f_.canvas.DrawText(InitialOf(tab->title), smallCenteredFormat, segment, p_.accent);
      } else {
        f_.canvas.DrawText(tab->title, smallFormat, Band(left + 6, left + k - 4), p_.text);
      }
      Register(f_.regions, segment, HitKind::HitTab, tab->id);
    }
    x0_ += n * k + 6;
  }

  // The tabs scroll sideways between the split group and the right side;
  // when they overflow, an arrow at each end moves them.
  void Tabs(const Space& space, const std::vector<TabId>& split) {
    std::vector<Item> items;
    float extent = 0;
    for (const Tab& tab : space.tabs) {
      if (ContainsTab(split, tab.id)) continue;
      const float w = g_.compact ? 30.0f : tab.pinned ? 64.0f : 124.0f;
      if (!items.empty()) extent += 5;
      items.push_back({&tab, extent, w});
      extent += w;
    }
    ScrollArea& area = f_.scroll.bar;
    area.vertical = false;
    area.extent = extent;
    area.viewport = Band(x0_, std::max(t_, x0_));
    const bool overflows = area.Overflows();
    if (overflows) area.viewport = Band(x0_ + 26, std::max(t_ - 26, x0_ + 26));
    // Too little room to show any tab at all: the strip is left out.
    if (area.Length() < 30) {
      area = {};
      return;
    }
    if (overflows) {
      Arrow(HitKind::HitBarScrollBack, Band(x0_, x0_ + 22));
      Arrow(HitKind::HitBarScrollForward, Band(t_ - 22, t_));
    }
    std::optional<ScrollSpan> reveal;
    for (const Item& item : items) {
      if (item.tab->id == f_.input.scroll.reveal) reveal = ScrollSpan{item.at, item.at + item.width};
    }
    area.offset = FitScroll(f_.input.scroll.bar, area.Length(), area.extent, reveal);
    const float shift = area.viewport.left - area.offset;
    f_.canvas.PushClip(area.viewport);
    for (const Item& item : items) {
      const float left = item.at + shift;
      if (left + item.width <= area.viewport.left) continue;
      if (left >= area.viewport.right) break;
      BarTab(*item.tab, left, item.width);
    }
    f_.canvas.PopClip();
    DrawScrollIndicator(f_, area);
  }

  struct Item {
    const Tab* tab;
    float at;
    float width;
  };

  void Arrow(HitKind kind, const RectF& box) {
    Register(f_.regions, box, kind);
    const bool hovered = IsButtonHovered(f_.input, kind);
    if (hovered) f_.canvas.FillRoundedRect(box, 6, p_.hoverFill);
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const float dx = kind == HitKind::HitBarScrollBack ? 2.5f : -2.5f;
    const Color color = hovered ? p_.text : p_.mutedText;
    f_.canvas.DrawLine({cx + dx, cy - 5}, {cx - dx, cy}, color, 1.5f);
    f_.canvas.DrawLine({cx - dx, cy}, {cx + dx, cy + 5}, color, 1.5f);
  }

  void BarTab(const Tab& tab, float x, float w) {
    const RectF box = Band(x, x + w);
    DrawTabTile(f_, tab, box, 7);
    // A bar tab says its state in its text; only a load gets a mark.
    if (IsLoadingTab(f_.input, tab.id)) DrawStateDot(f_, tab, {box.right - 6, box.top + 6}, 2.0f);
    const Color color = tab.visible ? (g_.compact ? p_.accent : p_.text)
                                    : (g_.compact ? p_.text : p_.mutedText);
    if (g_.compact) {
      f_.canvas.DrawText(InitialOf(tab.title), smallCenteredFormat, box, color);
    } else {
      f_.canvas.DrawText(std::u16string(StatePrefix(tab.state)) + tab.title, smallFormat,
                         Band(x + 8, x + w - 6), color);
    }
    RegisterClipped(f_.regions, box, f_.scroll.bar.viewport, HitKind::HitTab, tab.id);
  }

  const ChromeFrame& f_;
  const ThemePalette& p_;
  const TabBarGeometry g_;
  const float top_, bottom_;
  float x0_;
  float t_;
};

}  // namespace

TabBarGeometry TabBarGeometryOf(const AppSettings& settings, float targetHeight) {
  const float e = ClampedBarHeight(settings);
  return {settings.tabBarPosition == TabBarPosition::Bottom ? targetHeight - e : 0.0f, e,
          std::max((e - 28) / 2, 5.0f), e <= 38};
}

void DrawTabBar(const ChromeFrame& f) { TabBarPainter(f).Draw(); }

}  // namespace zelm
