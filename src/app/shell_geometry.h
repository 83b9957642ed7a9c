// Geometry of the main window: where the chrome ends and the content
// begins, the resize edge, the caption strip, drop zones and the order in
// which the sidebar lists tabs.
#pragma once

#include <vector>

#include "app/shell_ports.h"
#include "model/browser_state.h"

namespace zelm {

bool IsVerticalChrome(const AppSettings& settings);  // sidebar at the left or right

// The client rectangle minus the chrome when the chrome is shown.
Rect ComputeContentRect(const Rect& client, const AppSettings& settings, bool chromeShown);
// What stays for the pages of a content rectangle while the notice line
// shows `noticeRows` rows at its foot.
Rect ContentAboveNotices(const Rect& content, std::size_t noticeRows);

// Within 5 pixels of the chrome's inner edge, on the axis that matters.
bool IsOnResizeEdge(const Rect& client, int x, int y, const AppSettings& settings, bool chromeShown);

// The strip that moves the window: the top 32 pixels of a sidebar, the
// whole bar at the top or the bottom.
bool IsInCaptionStrip(const Rect& client, int x, int y, const AppSettings& settings, bool chromeShown);

// 0 outside the content; 3 top band, 4 bottom band (28 % each), else 1
// left half, 2 right half.
int ComputeDropZone(const Rect& content, int x, int y);

// Pinned tabs, then the tabs of open folders folder by folder, then loose tabs.
std::vector<TabId> VisibleTabOrder(const Space& space);

// The order the sidebar lists tabs in: as above, with the members of a
// shown split together where the split group stands (after the folders).
std::vector<TabId> ListedTabOrder(const Space& space);

// The tab the keyboard moves to: `step` places on from the active tab in
// the listed order, wrapping (the first or last when the active tab is not
// listed); 0 when the space lists no tab.
TabId TabStepFrom(const Space& space, int step);
// Position 1..8 of the listed order, 9 the last; 0 when there is none.
TabId TabAtPosition(const Space& space, int position);

// Which of n equal panes laid side by side (or stacked) with 10-pixel gaps
// across the content holds the point; -1 for none (a gap or outside).
int SplitPaneAt(const Rect& content, std::size_t n, bool stacked, int x, int y);

enum class FrameHit { Client, Caption, Left, Right, Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };

// The 6-pixel resize band applies only to a window that is not maximised.
FrameHit ResizeBandAt(const Rect& window, int x, int y, bool maximized);

}  // namespace zelm
