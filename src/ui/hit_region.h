// Immediate-mode hit testing: every paint registers the clickable
// rectangles it drew, in drawing order, and input is resolved against the
// list of the last frame shown.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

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
};

struct HitRegion {
  float left = 0, top = 0, right = 0, bottom = 0;  // closed rectangle
  HitKind kind = HitKind::None;
  std::uint64_t id = 0;
};

using HitRegions = std::vector<HitRegion>;

// The first region, in registration order, whose closed rectangle holds the point.
inline std::optional<HitRegion> FindHitRegion(const HitRegions& regions, float x, float y) {
  for (const auto& r : regions) {
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return r;
  }
  return std::nullopt;
}

}  // namespace zelm
