// Immediate-mode hit testing: every paint registers the clickable
// rectangles it drew and input is resolved against the list of the last
// frame shown. The chrome and the settings popup both use it.
//
// The overlap rule: regions are closed rectangles (a point on an edge is
// inside), and where regions overlap the one registered first wins. A
// painter therefore registers a control before what it sits on (a tab's
// close button before the tab).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace zelm {

enum class HitKind : std::int32_t {
  None = 0,
  HitBack = 1,
  HitForward = 2,
  HitReload = 3,
  HitToggleSidebar = 4,
  HitSettings = 5,
  HitAddress = 6,
  HitNewTab = 7,
  HitTab = 8,
  HitTabClose = 9,
  HitFolder = 10,
  HitFolderKeepOpen = 11,
  HitSpace = 12,
  HitSplitGutter = 13,
  HitMinimize = 14,
  HitMaximize = 15,
  HitClose = 16,
  // The arrows at the ends of an overflowing tab bar.
  HitBarScrollBack = 17,
  HitBarScrollForward = 18,
  // The reload button of a crashed page's card; the id is the tab.
  HitReloadCrashed = 19,
  // A control of the settings popup; the id is the control's.
  HitSettingsControl = 20,
  // A grip that moves the window, wherever the chrome stands: a press on it
  // is a press on the caption.
  HitMoveWindow = 21,
  // The button and the close mark of a notice in the notice line; the id
  // is the notice's.
  HitNoticeAction = 22,
  HitNoticeClose = 23,
};

struct HitRegion {
  RectF box;
  HitKind kind = HitKind::None;
  std::uint64_t id = 0;
  // What the control does (with its shortcut) or the whole text it shows
  // cut; the window shows it while the cursor rests on the region. A
  // region of kind None only explains a text: a click on it does nothing.
  std::u16string tooltip = {};
};

using HitRegions = std::vector<HitRegion>;

// The index of the region that takes the point, or -1.
inline int HitRegionIndexAt(const HitRegions& regions, float x, float y) {
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const RectF& b = regions[i].box;
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return static_cast<int>(i);
  }
  return -1;
}

// The region that takes the point.
inline std::optional<HitRegion> FindHitRegion(const HitRegions& regions, float x, float y) {
  const int index = HitRegionIndexAt(regions, x, y);
  if (index < 0) return std::nullopt;
  return regions[static_cast<std::size_t>(index)];
}

// The region that takes a window pixel.
inline std::optional<HitRegion> FindHitRegion(const HitRegions& regions, Point p) {
  return FindHitRegion(regions, static_cast<float>(p.x), static_cast<float>(p.y));
}

}  // namespace zelm
