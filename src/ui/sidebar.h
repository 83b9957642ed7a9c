// The vertical tab strip at the left or right edge of the main window: a
// full sidebar with rows and labels, or a column of icons when narrow.
#pragma once

#include "ui/chrome_frame.h"

namespace zelm {

// Draws the full sidebar and registers its regions in drawing order.
void DrawSidebar(const ChromeFrame& f);
// Draws the narrow icon column and registers its regions in drawing order.
void DrawCompactSidebar(const ChromeFrame& f);

// Where the sidebar lies in the frame: its left edge and clamped width.
struct SidebarSpan {
  float left = 0;
  float width = 0;
};
SidebarSpan SidebarSpanOf(const ChromeFrame& f);

// The panel background and the divider on the sidebar's inner edge.
void DrawSidebarPanel(const ChromeFrame& f, SidebarSpan span);

}  // namespace zelm
