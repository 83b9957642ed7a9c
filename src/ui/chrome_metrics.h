// The chrome's sizes as every drawing and layout query uses them: the stored
// settings clamped to what the chrome can be drawn at.
#pragma once

#include <algorithm>

#include "model/browser_state.h"

namespace zelm {

inline float ClampedSidebarWidth(const AppSettings& s) {
  return static_cast<float>(std::clamp(s.sidebarWidth, kMinSidebarWidth, kMaxSidebarWidth));
}

inline float ClampedBarHeight(const AppSettings& s) {
  return static_cast<float>(std::clamp(s.horizontalBarHeight, kMinBarHeight, kMaxBarHeight));
}

// The raw width, not the clamped one, picks the icon column.
inline bool UsesCompactSidebar(const AppSettings& s) { return s.sidebarWidth <= 84; }

}  // namespace zelm
