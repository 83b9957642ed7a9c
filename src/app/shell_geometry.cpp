#include "app/shell_geometry.h"

#include <cstdint>

#include <algorithm>
#include <cstdlib>

#include "ui/chrome_metrics.h"
#include "ui/notice_line.h"

namespace zelm {

namespace {
int SidebarWidth(const AppSettings& s) { return static_cast<int>(ClampedSidebarWidth(s)); }
int BarHeight(const AppSettings& s) { return static_cast<int>(ClampedBarHeight(s)); }
}  // namespace

bool IsVerticalChrome(const AppSettings& s) {
  return s.tabBarPosition != TabBarPosition::Top && s.tabBarPosition != TabBarPosition::Bottom;
}

Rect ComputeContentRect(const Rect& client, const AppSettings& s, bool chromeShown) {
  Rect r = client;
  if (chromeShown) {
    switch (s.tabBarPosition) {
      case TabBarPosition::Right: r.right -= SidebarWidth(s); break;
      case TabBarPosition::Top: r.top += BarHeight(s); break;
      case TabBarPosition::Bottom: r.bottom -= BarHeight(s); break;
      case TabBarPosition::Left:
      default: r.left += SidebarWidth(s); break;
    }
  }
  r.right = std::max(r.right, r.left);
  r.bottom = std::max(r.bottom, r.top);
  return r;
}

Rect ContentAboveNotices(const Rect& content, std::size_t noticeRows) {
  Rect r = content;
  r.bottom = std::max(r.bottom - NoticeLineHeight(noticeRows), r.top);
  return r;
}

bool IsOnResizeEdge(const Rect& client, int x, int y, const AppSettings& s, bool chromeShown) {
  if (!chromeShown) return false;
  const int width = SidebarWidth(s);
  const int height = BarHeight(s);
  switch (s.tabBarPosition) {
    case TabBarPosition::Right: return std::abs(x - (client.right - width)) < 5;
    case TabBarPosition::Top: return std::abs(y - height) < 5;
    case TabBarPosition::Bottom: return std::abs(y - (client.bottom - height)) < 5;
    case TabBarPosition::Left:
    default: return std::abs(x - width) < 5;
  }
}

bool IsInCaptionStrip(const Rect& client, int x, int y, const AppSettings& s, bool chromeShown) {
  if (!chromeShown) return false;
  const int width = SidebarWidth(s);
  switch (s.tabBarPosition) {
    case TabBarPosition::Right:
      return client.right - width <= x && x <= client.right && client.top <= y && y < client.top + 32;
    case TabBarPosition::Top: return client.top <= y && y < client.top + BarHeight(s);
    case TabBarPosition::Bottom: return client.bottom - BarHeight(s) <= y && y < client.bottom;
    case TabBarPosition::Left:
    default: return client.left <= x && x < client.left + width && client.top <= y && y < client.top + 32;
  }
}

int ComputeDropZone(const Rect& content, int x, int y) {
  if (x < content.left || x > content.right || y < content.top || y > content.bottom) return 0;
  // 64-bit: the distance between two int coordinates does not fit an int.
  const auto extent = [](std::int64_t low, std::int64_t high) {
    return high - low < 2 ? 1.0 : static_cast<double>(high - low);
  };
  const double fy = static_cast<double>(std::int64_t{y} - content.top) / extent(content.top, content.bottom);
  const double fx = static_cast<double>(std::int64_t{x} - content.left) / extent(content.left, content.right);
  if (fy < 0.28) return 3;
  if (fy > 0.72) return 4;
  return fx < 0.5 ? 1 : 2;
}

std::vector<TabId> VisibleTabOrder(const Space& space) {
  std::vector<TabId> order;
  for (const auto& tab : space.tabs) {
    if (tab.pinned) order.push_back(tab.id);
  }
  for (const auto& folder : space.folders) {
    if (!folder.expanded && !folder.expandedPinned) continue;
    for (const auto& tab : space.tabs) {
      if (!tab.pinned && tab.folderId == folder.id) order.push_back(tab.id);
    }
  }
  for (const auto& tab : space.tabs) {
    if (!tab.pinned && !tab.folderId) order.push_back(tab.id);
  }
  return order;
}

std::vector<TabId> ListedTabOrder(const Space& space) {
  std::vector<TabId> order = VisibleTabOrder(space);
  const SplitView* split = ShownSplit(space);
  if (!split) return order;
  const auto& members = split->tabIds;
  std::erase_if(order, [&members](TabId id) { return std::find(members.begin(), members.end(), id) != members.end(); });
  const auto firstLoose = std::find_if(order.begin(), order.end(), [&space](TabId id) {
    const auto tab = std::find_if(space.tabs.begin(), space.tabs.end(), [id](const Tab& t) { return t.id == id; });
    return !tab->pinned && !tab->folderId;
  });
  order.insert(firstLoose, members.begin(), members.end());
  return order;
}

TabId TabStepFrom(const Space& space, int step) {
  const std::vector<TabId> order = ListedTabOrder(space);
  if (order.empty()) return 0;
  const auto n = static_cast<int>(order.size());
  const auto active = space.activeTabId ? std::find(order.begin(), order.end(), *space.activeTabId) : order.end();
  if (active == order.end()) return step >= 0 ? order.front() : order.back();
  const int from = static_cast<int>(active - order.begin());
  return order[static_cast<std::size_t>(((from + step) % n + n) % n)];
}

TabId TabAtPosition(const Space& space, int position) {
  const std::vector<TabId> order = ListedTabOrder(space);
  if (order.empty() || position < 1) return 0;
  if (position >= 9) return order.back();
  return static_cast<std::size_t>(position) <= order.size() ? order[static_cast<std::size_t>(position - 1)] : 0;
}

int SplitPaneAt(const Rect& content, std::size_t n, bool stacked, int x, int y) {
  constexpr int kGap = 10;
  if (n == 0 || x < content.left || x >= content.right || y < content.top || y >= content.bottom) return -1;
  const int count = static_cast<int>(n);
  const int start = stacked ? content.top : content.left;
  const int length = stacked ? content.Height() : content.Width();
  const int each = std::max(length - kGap * (count - 1), 0) / count;
  const int along = (stacked ? y : x) - start;
  // The last pane also takes what the division left over.
  const int index = std::min(along / (each + kGap), count - 1);
  return index < count - 1 && along - index * (each + kGap) >= each ? -1 : index;
}

FrameHit ResizeBandAt(const Rect& w, int x, int y, bool maximized) {
  if (maximized) return FrameHit::Client;
  constexpr int kBand = 6;
  const bool top = y < w.top + kBand, bottom = y >= w.bottom - kBand;
  const bool left = x < w.left + kBand, right = x >= w.right - kBand;
  if (top && left) return FrameHit::TopLeft;
  if (top && right) return FrameHit::TopRight;
  if (bottom && left) return FrameHit::BottomLeft;
  if (bottom && right) return FrameHit::BottomRight;
  if (left) return FrameHit::Left;
  if (right) return FrameHit::Right;
  if (top) return FrameHit::Top;
  if (bottom) return FrameHit::Bottom;
  return FrameHit::Client;
}

}  // namespace zelm
