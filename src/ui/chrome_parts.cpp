#include "ui/chrome_parts.h"

#include <algorithm>

#include "base/joined_text.h"
#include "ui/chrome_texts.h"
#include "ui/draw_icon.h"
#include "ui/text_formats.h"

namespace zelm {

void Register(HitRegions& regions, const RectF& box, HitKind kind, std::uint64_t id, std::u16string tooltip) {
  regions.push_back(HitRegion{box, kind, id, std::move(tooltip)});
}

bool Intersects(const RectF& a, const RectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void RegisterClipped(HitRegions& regions, const RectF& box, const RectF& clip, HitKind kind, std::uint64_t id,
                     std::u16string tooltip) {
  if (!Intersects(box, clip)) return;
  Register(regions,
           {std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
            std::min(box.bottom, clip.bottom)},
           kind, id, std::move(tooltip));
}

std::u16string ButtonTooltip(const ChromeFrame& f, HitKind kind) {
  switch (kind) {
    case HitKind::HitBack: return std::u16string(texts::kTipBack);
    case HitKind::HitForward: return std::u16string(texts::kTipForward);
    case HitKind::HitReload: return std::u16string(IsShownTabLoading(f) ? texts::kTipStop : texts::kTipReload);
    case HitKind::HitToggleSidebar:
      return std::u16string(f.settings.sidebarVisible ? texts::kTipHideBar : texts::kTipShowBar);
    case HitKind::HitSettings: return std::u16string(texts::kTipSettings);
    case HitKind::HitAddress: return std::u16string(texts::kTipAddress);
    case HitKind::HitNewTab: return std::u16string(texts::kTipNewTab);
    case HitKind::HitTabClose: return std::u16string(texts::kTipCloseTab);
    case HitKind::HitMinimize: return std::u16string(texts::kTipMinimize);
    case HitKind::HitMaximize: return std::u16string(f.input.maximised ? texts::kTipRestore : texts::kTipMaximize);
    case HitKind::HitClose: return std::u16string(texts::kTipCloseWindow);
    case HitKind::HitBarScrollBack: return std::u16string(texts::kTipScrollBack);
    case HitKind::HitBarScrollForward: return std::u16string(texts::kTipScrollForward);
    case HitKind::HitSplitGutter: return std::u16string(texts::kTipSplitGutter);
    case HitKind::HitReloadCrashed: return std::u16string(texts::kTipReloadCrashed);
    default: return {};
  }
}

std::u16string TabTooltip(const ChromeFrame& f, const Tab& tab) {
  std::u16string tip = tab.title;
  if (!tab.url.empty() && tab.url != tab.title) tip += u"\n" + tab.url;
  tip += u"\n";
  if (IsLoadingTab(f.input, tab.id)) {
    tip += texts::kTabLoading;
  } else {
    switch (tab.state) {
      case TabState::Loaded: tip += texts::kTabLoaded; break;
      case TabState::LightSleep: tip += texts::kTabSleeping; break;
      case TabState::Unloaded: tip += texts::kTabUnloaded; break;
    }
  }
  if (tab.pinned) tip += JoinText({u"  \u00B7  ", texts::kTabPinned});
  return tip;
}

void DrawScrollIndicator(const ChromeFrame& f, const ScrollArea& area) {
  if (!area.Overflows()) return;
  const float length = area.Length();
  const float thumb = std::max(length * length / area.extent, 24.0f);
  const float at = (length - thumb) * area.offset / area.MaxOffset();
  const RectF& v = area.viewport;
  const RectF box = area.vertical ? RectF{v.right - 5, v.top + at, v.right - 2, v.top + at + thumb}
                                  : RectF{v.left + at, v.bottom + 1, v.left + at + thumb, v.bottom + 4};
  f.canvas.FillRoundedRect(box, 1.5f, f.palette.mutedText);
}

bool ContainsTab(const std::vector<TabId>& ids, TabId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool IsSelected(const ChromeInput& input, TabId id) { return ContainsTab(input.selection, id); }

bool IsButtonHovered(const ChromeInput& input, HitKind kind) {
  return input.hoverKind == kind && input.hoverId == 0;
}

bool IsHoveredTab(const ChromeInput& input, TabId id) {
  return id != 0 && input.hoveredTabId == id;
}

bool IsCloseHovered(const ChromeInput& input, TabId id) {
  return input.hoverKind == HitKind::HitTabClose && input.hoverId == id;
}

std::vector<TabId> SplitMembers(const Space& space) {
  const SplitView* split = ShownSplit(space);
  return split ? split->tabIds : std::vector<TabId>{};
}

bool IsLoadingTab(const ChromeInput& input, TabId id) {
  return std::find(input.loading.begin(), input.loading.end(), id) != input.loading.end();
}

bool IsShownTabLoading(const ChromeFrame& f) {
  const Space* space = f.state.ActiveSpace();
  return space && space->activeTabId && IsLoadingTab(f.input, *space->activeTabId);
}

void DrawWindowButton(const ChromeFrame& f, HitKind kind, const RectF& box, float radius) {
  Register(f.regions, box, kind, 0, ButtonTooltip(f, kind));
  const bool hovered = IsButtonHovered(f.input, kind);
  const bool isClose = kind == HitKind::HitClose;
  if (hovered) f.canvas.FillRoundedRect(box, radius, isClose ? f.palette.danger : f.palette.hoverFill);
  DrawIcon(f.canvas, kind, box, hovered && isClose ? f.palette.raisedFill : f.palette.mutedText);
}

void DrawMoveGrip(const ChromeFrame& f, const RectF& box) {
  Register(f.regions, box, HitKind::HitMoveWindow, 0, std::u16string(texts::kTipMoveWindow));
  const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const Color color = IsButtonHovered(f.input, HitKind::HitMoveWindow) ? f.palette.text : f.palette.mutedText;
  for (float dx : {-2.5f, 2.5f}) {
    for (float dy : {-5.0f, 0.0f, 5.0f}) f.canvas.FillEllipse({cx + dx, cy + dy}, 1.2f, 1.2f, color);
  }
}

void DrawToolButton(const ChromeFrame& f, HitKind kind, const RectF& box, float radius,
                    bool active) {
  Register(f.regions, box, kind, 0, ButtonTooltip(f, kind));
  if (active) {
    f.canvas.FillRoundedRect(box, radius, f.palette.accentSoft);
  } else if (IsButtonHovered(f.input, kind)) {
    f.canvas.FillRoundedRect(box, radius, f.palette.hoverFill);
  }
  const Color color = active ? f.palette.accent : f.palette.mutedText;
  if (kind == HitKind::HitReload && IsShownTabLoading(f)) {
    // Reload becomes stop while the shown page loads.
    const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    f.canvas.DrawLine({cx - 4, cy - 4}, {cx + 4, cy + 4}, color, 1.4f);
    f.canvas.DrawLine({cx - 4, cy + 4}, {cx + 4, cy - 4}, color, 1.4f);
    return;
  }
  DrawIcon(f.canvas, kind, box, color);
}

void DrawTabTile(const ChromeFrame& f, const Tab& tab, const RectF& box, float radius) {
  const ThemePalette& p = f.palette;
  const Color fill = tab.visible ? p.raisedFill
                     : IsHoveredTab(f.input, tab.id) ? p.hoverFill
                                                     : p.controlFill;
  f.canvas.FillRoundedRect(box, radius, fill);
  if (IsSelected(f.input, tab.id)) {
    f.canvas.OutlineRoundedRect(box, radius, p.accent, 1.5f);
  } else if (tab.visible) {
    f.canvas.OutlineRoundedRect(box, radius, p.border, 1.0f);
  }
}


void DrawStateDot(const ChromeFrame& f, const Tab& tab, PointF centre, float radius) {
  const TabState state = tab.state;
  if (IsLoadingTab(f.input, tab.id)) {
    f.canvas.OutlineEllipse(centre, radius + 1.5f, radius + 1.5f, f.palette.accent, 1.6f);
    f.canvas.FillEllipse(centre, radius * 0.6f, radius * 0.6f, f.palette.accent);
  } else if (state == TabState::Loaded) {
    f.canvas.FillEllipse(centre, radius, radius, f.palette.accent);
  } else if (state == TabState::LightSleep) {
    f.canvas.OutlineEllipse(centre, radius, radius, f.palette.accent, 1.0f);
  }
}

std::vector<float> FitSpaceChips(const std::vector<float>& natural, std::size_t active, float room) {
  const std::size_t n = natural.size();
  if (n == 0) return {};
  const float gaps = kSpaceChipGap * static_cast<float>(n - 1);
  float total = gaps;
  for (float width : natural) total += width;
  if (total <= room) return natural;
  std::vector<float> widths(n, 0.0f);
  const std::size_t keep = active < n ? active : n;
  // The active chip gives up width before the others would fall to
  // initials: each keeps room for a letter or two and the ellipsis.
  float othersLeast = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (i != keep) othersLeast += std::min(natural[i], kMinNamedChip);
  }
  const float activeWidth =
      keep < n ? std::min({natural[keep], room / 2, std::max(room - gaps - othersLeast, kMinNamedChip)}) : 0.0f;
  const std::size_t others = keep < n ? n - 1 : n;
  const float share = others == 0 ? 0 : (room - gaps - activeWidth) / static_cast<float>(others);
  if (share >= kMinSpaceChip || others == 0) {
    for (std::size_t i = 0; i < n; ++i) widths[i] = i == keep ? activeWidth : std::min(share, natural[i]);
    return widths;
  }
  // Too many to show even at the least width: as many as fit, in order.
  const auto fit = static_cast<std::size_t>((room + kSpaceChipGap) / (kMinSpaceChip + kSpaceChipGap));
  return std::vector<float>(std::min(fit, n), kMinSpaceChip);
}

std::size_t ActiveSpaceIndex(const BrowserState& state) {
  for (std::size_t i = 0; i < state.spaces.size(); ++i) {
    if (state.spaces[i].id == state.activeSpaceId) return i;
  }
  return state.spaces.size();
}

void DrawSpaceChip(const ChromeFrame& f, std::uint64_t spaceId, const RectF& box, float radius, bool active,
                   std::u16string_view label, std::u16string tooltip) {
  const ThemePalette& p = f.palette;
  Register(f.regions, box, HitKind::HitSpace, spaceId, std::move(tooltip));
  if (active) {
    f.canvas.FillRoundedRect(box, radius, p.raisedFill);
    f.canvas.OutlineRoundedRect(box, radius, p.border, 1.0f);
  } else {
    f.canvas.FillRoundedRect(box, radius, p.controlFill);
  }
  f.canvas.DrawText(label, smallCenteredFormat, {box.left + 5, box.top, box.right - 5, box.bottom},
                    active ? p.accent : p.mutedText);
}

}  // namespace zelm
