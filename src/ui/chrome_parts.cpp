#include "ui/chrome_parts.h"

#include <algorithm>

#include "ui/draw_icon.h"
#include "ui/text_formats.h"

namespace zelm {

void Register(HitRegions& regions, const RectF& box, HitKind kind, std::uint64_t id) {
  regions.push_back(HitRegion{box, kind, id});
}

bool Intersects(const RectF& a, const RectF& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

void RegisterClipped(HitRegions& regions, const RectF& box, const RectF& clip, HitKind kind,
                     std::uint64_t id) {
  if (!Intersects(box, clip)) return;
  Register(regions,
           {std::max(box.left, clip.left), std::max(box.top, clip.top), std::min(box.right, clip.right),
            std::min(box.bottom, clip.bottom)},
           kind, id);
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
  Register(f.regions, box, kind);
  const bool hovered = IsButtonHovered(f.input, kind);
  const bool isClose = kind == HitKind::HitClose;
  if (hovered) f.canvas.FillRoundedRect(box, radius, isClose ? f.palette.danger : f.palette.hoverFill);
  DrawIcon(f.canvas, kind, box, hovered && isClose ? f.palette.raisedFill : f.palette.mutedText);
}

void DrawToolButton(const ChromeFrame& f, HitKind kind, const RectF& box, float radius,
                    bool active) {
  Register(f.regions, box, kind);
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

void DrawSpaceChip(const ChromeFrame& f, std::uint64_t spaceId, const RectF& box, float radius,
                   bool active, std::u16string_view label) {
  const ThemePalette& p = f.palette;
  Register(f.regions, box, HitKind::HitSpace, spaceId);
  if (active) {
    f.canvas.FillRoundedRect(box, radius, p.raisedFill);
    f.canvas.OutlineRoundedRect(box, radius, p.border, 1.0f);
  } else {
    f.canvas.FillRoundedRect(box, radius, p.controlFill);
  }
  f.canvas.DrawText(label, smallCenteredFormat, box, active ? p.accent : p.mutedText);
}

}  // namespace zelm
