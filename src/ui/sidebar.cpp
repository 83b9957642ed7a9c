#include "ui/sidebar.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "base/utf.h"
#include "ui/chrome_metrics.h"
#include "ui/chrome_parts.h"
#include "ui/chrome_text.h"
#include "ui/chrome_texts.h"
#include "ui/text_formats.h"

namespace zelm {

namespace {

// The surrogate-safe first n units of a title.
std::u16string_view Head(std::u16string_view text, std::size_t n) {
  if (text.size() <= n) return text;
  if (n > 0 && IsHighSurrogate(text[n - 1])) --n;
  return text.substr(0, n);
}

// One entry of the scrolling list below the pinned grid, at its place in
// the content (before scrolling).
struct ListRow {
  enum class Kind { Folder, Tab, Split, NewTab } kind;
  float top = 0;
  float indent = 0;
  const Tab* tab = nullptr;
  const Folder* folder = nullptr;

  float Height() const { return kind == Kind::Split ? 32 : 28; }
};

// The full sidebar's tab area: a fixed pinned grid, then a list of folder
// rows, the split group, loose tabs and the new-tab row that scrolls under
// the header and above the footer. Every row is laid out, only the rows in
// view are drawn and registered.
class SidebarRows {
 public:
  SidebarRows(const ChromeFrame& f, SidebarSpan span)
      : f_(f), p_(f.palette), sx_(span.left), w_(span.width), l_(sx_ + 10),
        r_(sx_ + w_ - 10), bottom_(f.height - 52) {}

  void Draw(const Space& space) {
    split_ = SplitMembers(space);
    PinnedGrid(space);
    LayOut(space);
    ScrollArea& area = f_.scroll.list;
    area.vertical = true;
    area.viewport = {sx_, v_, sx_ + w_, std::max(bottom_, v_)};
    area.extent = rows_.back().top + rows_.back().Height() - v_;
    area.offset = FitScroll(f_.input.scroll.list, area.Length(), area.extent, Reveal());
    const float shift = v_ - area.offset;
    f_.canvas.PushClip(area.viewport);
    for (const ListRow& row : rows_) {
      const float top = row.top - v_ + shift;
      if (top + row.Height() <= area.viewport.top) continue;
      if (top >= area.viewport.bottom) break;
      switch (row.kind) {
        case ListRow::Kind::Folder: FolderRow(*row.folder, top); break;
        case ListRow::Kind::Tab: TabRow(*row.tab, row.indent, top); break;
        case ListRow::Kind::Split: SplitGroup(space, top); break;
        case ListRow::Kind::NewTab: NewTabRow(top); break;
      }
    }
    f_.canvas.PopClip();
    DrawScrollIndicator(f_, area);
  }

 private:
  const RectF& View() const { return f_.scroll.list.viewport; }

  void LayOut(const Space& space) {
    float v = v_;
    rows_.reserve(space.tabs.size() + space.folders.size() + 2);
    for (const Folder& folder : space.folders) {
      rows_.push_back({ListRow::Kind::Folder, v, 0, nullptr, &folder});
      v += 30;
      if (!folder.expanded && !folder.expandedPinned) continue;
      for (const Tab& tab : space.tabs) {
        if (tab.pinned || ContainsTab(split_, tab.id) || tab.folderId != folder.id) continue;
        rows_.push_back({ListRow::Kind::Tab, v, 12, &tab, nullptr});
        v += 31;
      }
    }
    if (!split_.empty()) {
      rows_.push_back({ListRow::Kind::Split, v});
      v += 36;
    }
    for (const Tab& tab : space.tabs) {
      if (tab.pinned || ContainsTab(split_, tab.id) || tab.folderId) continue;
      rows_.push_back({ListRow::Kind::Tab, v, 0, &tab, nullptr});
      v += 31;
    }
    rows_.push_back({ListRow::Kind::NewTab, v});
  }

  // Where the tab to reveal sits in the list, if it is listed there.
  std::optional<ScrollSpan> Reveal() const {
    const TabId id = f_.input.scroll.reveal;
    if (id == 0) return std::nullopt;
    for (const ListRow& row : rows_) {
      const bool holds = row.kind == ListRow::Kind::Split ? ContainsTab(split_, id)
                                                          : row.tab && row.tab->id == id;
      if (holds) return ScrollSpan{row.top - v_, row.top - v_ + row.Height()};
    }
    return std::nullopt;
  }

  void PinnedGrid(const Space& space) {
    const float cell = (w_ - 32) / 3;
    std::size_t n = 0;
    for (const Tab& tab : space.tabs) {
      if (!tab.pinned || ContainsTab(split_, tab.id)) continue;
      const float left = sx_ + 10 + static_cast<float>(n % 3) * (cell + 6);
      const std::size_t row = n / 3;
      const float top = 108 + static_cast<float>(row) * 48;
      const RectF box{left, top, left + cell, top + 42};
      Register(f_.regions, box, HitKind::HitTab, tab.id);
      DrawTabTile(f_, tab, box, 9);
      f_.canvas.DrawText(Head(tab.title, 7), smallCenteredFormat, box,
                         tab.visible ? p_.accent : p_.text);
      DrawStateDot(f_, tab, {box.right - 7, box.top + 7}, 2.5f);
      ++n;
    }
    if (n == 0) return;
    const std::size_t rows = (n + 2) / 3;
    v_ = 108 + static_cast<float>(rows) * 48 + 6;
    f_.canvas.DrawLine({sx_ + 12, v_}, {sx_ + w_ - 12, v_}, p_.border, 1);
    v_ += 10;
  }

  void FolderRow(const Folder& folder, float v) {
    const bool open = folder.expanded || folder.expandedPinned;
    const bool hovered = (f_.input.hoverKind == HitKind::HitFolder ||
                          f_.input.hoverKind == HitKind::HitFolderKeepOpen) &&
                         f_.input.hoverId == folder.id;
    const RectF row{l_, v, r_, v + 28};
    if (open || hovered) f_.canvas.FillRoundedRect(row, 7, p_.hoverFill);
    f_.canvas.DrawText((open ? u"v " : u"> ") + folder.name, bodyFormat,
                       {sx_ + 18, v, sx_ + w_ - 38, v + 28}, p_.text);
    RegisterClipped(f_.regions, {sx_ + w_ - 34, v + 2, sx_ + w_ - 12, v + 26}, View(),
                    HitKind::HitFolderKeepOpen, folder.id);
    const PointF dot{sx_ + w_ - 23, v + 14};
    if (folder.expandedPinned) {
      f_.canvas.FillEllipse(dot, 3.5f, 3.5f, p_.accent);
    } else {
      f_.canvas.OutlineEllipse(dot, 3.5f, 3.5f, p_.mutedText, 1.2f);
    }
    RegisterClipped(f_.regions, row, View(), HitKind::HitFolder, folder.id);
  }

  void SplitGroup(const Space& space, float v) {
    const RectF group{l_, v, r_, v + 32};
    f_.canvas.FillRoundedRect(group, 8, p_.raisedFill);
    f_.canvas.OutlineRoundedRect(group, 8, p_.accent, 1.35f);
    const std::size_t n = split_.size();
    const float s = (r_ - l_) / static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
      const Tab* tab = f_.state.FindTab(split_[i]);
      if (!tab) continue;
      const float left = l_ + static_cast<float>(i) * s;
      const float right = i + 1 == n ? r_ : l_ + static_cast<float>(i + 1) * s;
      if (i > 0) f_.canvas.DrawLine({left, v + 6}, {left, v + 26}, p_.border, 1);
      const bool hovered = IsHoveredTab(f_.input, tab->id);
      if (hovered) f_.canvas.FillRoundedRect({left + 2, v + 2, right - 2, v + 30}, 6, p_.hoverFill);
      const bool withClose = hovered && s >= 44;
      f_.canvas.DrawText(tab->title, smallFormat,
                         {left + 6, v, withClose ? right - 20 : right - 5, v + 32},
                         space.activeTabId == tab->id ? p_.accent : p_.text);
      if (withClose) {
        const RectF close{right - 19, v + 4, right - 3, v + 28};
        RegisterClipped(f_.regions, close, View(), HitKind::HitTabClose, tab->id);
        f_.canvas.DrawText(texts::kCloseTabMark, smallCenteredFormat, close,
                           IsCloseHovered(f_.input, tab->id) ? p_.danger : p_.mutedText);
      }
      RegisterClipped(f_.regions, {left, v, right, v + 32}, View(), HitKind::HitTab, tab->id);
    }
  }

  void TabRow(const Tab& tab, float indent, float v) {
    const RectF row{l_ + indent, v, r_, v + 28};
    const bool selected = IsSelected(f_.input, tab.id);
    const bool hovered = IsHoveredTab(f_.input, tab.id);
    if (tab.visible) {
      f_.canvas.FillRoundedRect(row, 7, p_.raisedFill);
      if (selected) {
        f_.canvas.OutlineRoundedRect(row, 7, p_.accent, 1.5f);
      } else {
        f_.canvas.OutlineRoundedRect(row, 7, p_.border, 1);
      }
    } else if (selected) {
      f_.canvas.FillRoundedRect(row, 7, p_.accentSoft);
      f_.canvas.OutlineRoundedRect(row, 7, p_.accent, 1.5f);
    } else if (hovered) {
      f_.canvas.FillRoundedRect(row, 7, p_.hoverFill);
    }
    // A loading page's mark sits at the row's end, left of the close button.
    const bool loading = IsLoadingTab(f_.input, tab.id);
    const float textRight = (hovered ? r_ - 26 : r_ - 8) - (loading ? 16.0f : 0.0f);
    if (loading) DrawStateDot(f_, tab, {textRight + 8, v + 14}, 2.5f);
    f_.canvas.DrawText(std::u16string(StatePrefix(tab.state)) + tab.title, smallFormat,
                       {row.left + 8, v, textRight, v + 28}, tab.visible ? p_.text : p_.mutedText);
    if (hovered) {
      const RectF close{r_ - 24, v + 3, r_ - 4, v + 25};
      RegisterClipped(f_.regions, close, View(), HitKind::HitTabClose, tab.id);
      f_.canvas.DrawText(texts::kCloseTabMark, bodyBoldCenteredFormat, close,
                         IsCloseHovered(f_.input, tab.id) ? p_.danger : p_.mutedText);
    }
    RegisterClipped(f_.regions, row, View(), HitKind::HitTab, tab.id);
  }

  void NewTabRow(float v) {
    const RectF row{l_, v + 2, r_, v + 28};
    RegisterClipped(f_.regions, row, View(), HitKind::HitNewTab);
    if (f_.input.hoverKind == HitKind::HitNewTab) f_.canvas.FillRoundedRect(row, 7, p_.hoverFill);
    f_.canvas.DrawText(texts::kSidebarNewTab, smallFormat, {sx_ + 20, v + 2, sx_ + w_ - 18, v + 28}, p_.mutedText);
  }

  const ChromeFrame& f_;
  const ThemePalette& p_;
  const float sx_, w_, l_, r_, bottom_;
  float v_ = 108;  // the list's top: below the pinned grid
  std::vector<TabId> split_;
  std::vector<ListRow> rows_;
};

void DrawAddressField(const ChromeFrame& f, SidebarSpan span) {
  const float sx = span.left, w = span.width;
  const RectF box{sx + 10, 68, sx + w - 10, 98};
  Register(f.regions, box, HitKind::HitAddress);
  f.canvas.FillRoundedRect(box, 8,
                           f.input.hoverKind == HitKind::HitAddress ? f.palette.hoverFill
                                                                    : f.palette.controlFill);
  const Space* space = f.state.ActiveSpace();
  const Tab* shown = space && space->activeTabId ? f.state.FindTab(*space->activeTabId) : nullptr;
  f.canvas.DrawText(shown ? DisplayHost(shown->url) : std::u16string(texts::kAddressPlaceholder), smallFormat,
                    {sx + 20, 68, sx + w - 20, 98}, f.palette.mutedText);
}

void DrawFooter(const ChromeFrame& f, SidebarSpan span) {
  const float sx = span.left, w = span.width, h = f.height;
  f.canvas.DrawLine({sx, h - 44}, {sx + w, h - 44}, f.palette.border, 1);
  DrawToolButton(f, HitKind::HitSettings, {sx + w - 36, h - 35, sx + w - 10, h - 9}, 6, false);
  const auto& spaces = f.state.spaces;
  if (spaces.empty()) return;
  const float n = static_cast<float>(spaces.size());
  const float chip = std::max((w - 52 - 4 * (n - 1)) / n, 26.0f);
  for (std::size_t i = 0; i < spaces.size(); ++i) {
    const float x = sx + 10 + static_cast<float>(i) * (chip + 4);
    if (x + chip > sx + w - 40) break;
    const Space& space = spaces[i];
    DrawSpaceChip(f, space.id, {x, h - 35, x + chip, h - 9}, 7,
                  space.id == f.state.activeSpaceId,
                  chip < 46 ? InitialOf(space.name) : space.name);
  }
}

}  // namespace

SidebarSpan SidebarSpanOf(const ChromeFrame& f) {
  const float w = ClampedSidebarWidth(f.settings);
  return {f.settings.tabBarPosition == TabBarPosition::Right ? f.width - w : 0.0f, w};
}

void DrawSidebarPanel(const ChromeFrame& f, SidebarSpan span) {
  const float sx = span.left, w = span.width;
  f.canvas.FillRect({sx, 0, sx + w, f.height}, f.palette.panelBackground);
  const float x = f.settings.tabBarPosition == TabBarPosition::Right ? sx : sx + w;
  f.canvas.DrawLine({x, 0}, {x, f.height}, f.palette.border, 1);
}

void DrawSidebar(const ChromeFrame& f) {
  const SidebarSpan span = SidebarSpanOf(f);
  const float sx = span.left, w = span.width;
  DrawSidebarPanel(f, span);
  f.canvas.DrawText(texts::kSidebarTitle, smallFormat, {sx + 10, 6, sx + w - 86, 28}, f.palette.mutedText);
  for (int i = 0; i < 3; ++i) {
    const float x = sx + w - 86 + 26.0f * static_cast<float>(i);
    DrawWindowButton(f, kWindowButtonKinds[i], {x, 6, x + 24, 28}, 5);
  }
  const auto tool = [&](HitKind kind, float x, bool active) {
    DrawToolButton(f, kind, {x, 34, x + 26, 60}, 6, active);
  };
  tool(HitKind::HitBack, sx + 10, false);
  tool(HitKind::HitForward, sx + 38, false);
  tool(HitKind::HitReload, sx + 66, false);
  tool(HitKind::HitToggleSidebar, sx + w - 36, !f.settings.sidebarVisible);
  DrawAddressField(f, span);
  if (const Space* space = f.state.ActiveSpace()) SidebarRows(f, span).Draw(*space);
  DrawFooter(f, span);
}

}  // namespace zelm
