#include "app/shell.h"

#include <algorithm>
#include <cstdlib>

#include "app/overlays.h"

namespace zelm {

namespace {

// Moves `offset` by delta within the area's content; false when it stays.
bool ScrollTo(float& offset, ScrollArea area, float delta) {
  area.offset = offset;
  const float moved = ScrolledBy(area, delta);
  if (moved == offset) return false;
  offset = moved;
  return true;
}

}  // namespace

Shell::Shell(BrowserState& state, AppSettings& settings, ShellWindow& window, ShellContent& content, Clock clock)
    : state_(state), settings_(settings), window_(window), content_(content), clock_(std::move(clock)) {}

Rect Shell::ComputeContentRect() const {
  if (!window_.Exists()) return {};
  const Rect content = zelm::ComputeContentRect(window_.ClientRect(), settings_, ChromeShown());
  return shell_.contentFullscreen ? content : ContentAboveNotices(content, shell_.noticeRows);
}

void Shell::UpdateLayout() {
  if (!window_.Exists()) return;
  content_.SetContentRect(ComputeContentRect());
  // The lists were laid out anew (another position, size or form): the
  // next paint brings the shown tab into view again.
  shell_.revealedTab = 0;
  // A bar at the top is itself the caption: no header over it.
  if (settings_.tabBarPosition == TabBarPosition::Top) shell_.headerShown = false;
  PlaceOverlays();
}

void Shell::PlaceOverlays() {
  if (!window_.Exists()) return;
  OverlayPlacement placement;
  // Minimised, the header keeps its flag and comes back with the window.
  const bool minimized = window_.IsMinimized();
  if (shell_.contentFullscreen) {
    window_.PlaceOverlays(placement);
    return;
  }
  if (shell_.headerShown && !minimized) placement.header = HeaderOverlayRect(ComputeContentRect());
  if (!minimized && window_.IsShown()) {
    const Rect client = window_.ClientRect();
    placement.peekHandle = PlacePeekHandle(settings_, shell_.peeking, client.Width(), client.Height());
  }
  window_.PlaceOverlays(placement);
}

void Shell::UpdateHover(bool inFront, std::optional<Point> cursor, bool settingsPopupOpen) {
  if (shell_.contentFullscreen) return;
  HoverInput input;
  input.resizing = shell_.resizing;
  input.settingsPopupOpen = settingsPopupOpen;
  input.windowExists = window_.Exists();
  input.minimized = window_.IsMinimized();
  input.inFront = inFront;
  if (cursor) input.cursorX = cursor->x, input.cursorY = cursor->y;
  input.client = window_.ClientRect();
  const HoverState before{shell_.peeking, shell_.headerShown};
  const HoverState after = DecideHover(input, settings_, before);
  if (after == before) return;
  shell_.headerShown = after.headerShown;
  if (after.peeking != before.peeking) {
    shell_.peeking = after.peeking;
    UpdateLayout();
    window_.Invalidate();
  } else {
    PlaceOverlays();
  }
}

void Shell::OnWindowDeactivated() {
  shell_.headerShown = false;
  PlaceOverlays();
}

void Shell::ToggleSidebar() {
  shell_.peeking = false;
  settings_.sidebarVisible = !settings_.sidebarVisible;
  UpdateLayout();
  window_.Invalidate();
}

void Shell::CycleTabBarPosition() {
  const auto next = (static_cast<int>(settings_.tabBarPosition) + 1) % 4;
  settings_.tabBarPosition = static_cast<TabBarPosition>(next);
  UpdateLayout();
  window_.Invalidate();
}

FrameHit Shell::HitTestFrame(Point p) const {
  const Rect client = window_.ClientRect();
  const FrameHit band = ResizeBandAt(client, p.x, p.y, window_.IsMaximized());
  if (band != FrameHit::Client) return band;
  const auto region = FindHitRegion(shell_.hitRegions, p);
  if (region && region->kind == HitKind::HitMoveWindow) return FrameHit::Caption;
  if (IsInCaptionStrip(client, p.x, p.y, settings_, ChromeShown()) &&
      !IsOnResizeEdge(client, p.x, p.y, settings_, ChromeShown())) {
    // Buttons, tabs and the address field inside the strip stay clickable.
    return region ? FrameHit::Client : FrameHit::Caption;
  }
  return FrameHit::Client;
}

CursorShape Shell::CursorAt(Point p) const {
  if (shell_.dragging) return CursorShape::Hand;
  if (shell_.resizing || IsOnResizeEdge(window_.ClientRect(), p.x, p.y, settings_, ChromeShown())) {
    return IsVerticalChrome(settings_) ? CursorShape::SizeWestEast : CursorShape::SizeNorthSouth;
  }
  return CursorShape::Default;
}

void Shell::OnLeftPress(Point p, KeyModifiers modifiers) {
  window_.FocusMainWindow();
  if (ChromeShown() && IsOnResizeEdge(window_.ClientRect(), p.x, p.y, settings_, true)) {
    shell_.resizing = true;
    window_.CaptureMouse();
    return;
  }
  const auto region = FindHitRegion(shell_.hitRegions, p);
  if (!region) return;
  const SteadyNanos now = clock_();
  const Space* space = state_.ActiveSpace();
  const auto shownTab = [space]() -> std::optional<TabId> { return space ? space->activeTabId : std::nullopt; };

  switch (region->kind) {
    case HitKind::HitBack:
      if (auto tab = shownTab()) content_.GoBack(*tab);
      break;
    case HitKind::HitForward:
      if (auto tab = shownTab()) content_.GoForward(*tab);
      break;
    case HitKind::HitReload:
      // While the page loads the button is a stop button.
      if (auto tab = shownTab(); tab && !content_.StopLoading(*tab)) content_.Reload(*tab);
      break;
    case HitKind::HitReloadCrashed: content_.Reload(region->id); break;
    case HitKind::HitToggleSidebar: ToggleSidebar(); break;
    case HitKind::HitSettings: window_.OpenSettings(); break;
    case HitKind::HitAddress: window_.OpenCommandBar(false); break;
    case HitKind::HitNewTab: window_.OpenCommandBar(true); break;
    case HitKind::HitTab: PressTab(region->id, p, modifiers); break;
    case HitKind::HitTabClose: CloseTab(region->id); break;
    case HitKind::HitFolder:
      state_.ToggleFolderExpanded(region->id);
      window_.Invalidate();
      break;
    case HitKind::HitFolderKeepOpen:
      // Kept open is part of the session; a folder opened for a look is not.
      if (state_.ToggleFolderExpandedPinned(region->id)) content_.StructureChanged();
      break;
    case HitKind::HitSpace:
      shell_.selection.clear();
      Apply(state_.SwitchSpace(region->id, now));
      // Held and dragged, the chip takes another place among the spaces.
      shell_.dragSpaceId = region->id;
      shell_.dragging = false;
      shell_.dragStart = p;
      window_.CaptureMouse();
      break;
    case HitKind::HitBarScrollBack: ScrollBar(-shell_.scrollAreas.bar.Length() * 0.75f); break;
    case HitKind::HitBarScrollForward: ScrollBar(shell_.scrollAreas.bar.Length() * 0.75f); break;
    case HitKind::HitSplitGutter:
      if (state_.ToggleSplitOrientation()) {
        content_.LayoutPages();
        window_.Invalidate();
      }
      break;
    case HitKind::HitMinimize: window_.Minimize(); break;
    case HitKind::HitMaximize: window_.ToggleMaximized(); break;
    case HitKind::HitClose: window_.RequestClose(); break;
    case HitKind::HitNoticeAction:
    case HitKind::HitNoticeClose:
      if (onNoticeClick) onNoticeClick(region->kind, region->id);
      break;
    // The settings popup is its own window with its own regions.
    case HitKind::HitSettingsControl:
    // The window moves from the grip before the press reaches the shell.
    case HitKind::HitMoveWindow:
    case HitKind::None: break;
  }
}

void Shell::OnContentPress(Point p) {
  const SplitView* split = state_.ActiveSplit();
  if (!split) return;
  const auto& members = split->tabIds;
  const int pane =
      SplitPaneAt(ComputeContentRect(), members.size(), split->orientation == SplitOrientation::Vertical, p.x, p.y);
  if (pane < 0 || state_.ActiveSpace()->activeTabId == members[static_cast<std::size_t>(pane)]) return;
  Apply(state_.ActivateTab(members[static_cast<std::size_t>(pane)], clock_()));
  window_.Invalidate();
}

void Shell::OnMiddlePress(Point p) {
  const auto region = FindHitRegion(shell_.hitRegions, p);
  if (region && (region->kind == HitKind::HitTab || region->kind == HitKind::HitTabClose)) CloseTab(region->id);
}

void Shell::CloseTab(TabId id) {
  auto& selection = shell_.selection;
  selection.erase(std::remove(selection.begin(), selection.end(), id), selection.end());
  if (!state_.FindTab(id) || content_.CloseThroughPage(id)) return;
  Apply(state_.CloseTab(id, clock_()));
  content_.StructureChanged();
}

void Shell::OnWheel(Point p, float dx, float dy) {
  const float x = static_cast<float>(p.x), y = static_cast<float>(p.y);
  const auto inside = [x, y](const ScrollArea& area) {
    const RectF& v = area.viewport;
    return area.Exists() && x >= v.left && x <= v.right && y >= v.top && y <= v.bottom;
  };
  const ScrollArea& list = shell_.scrollAreas.list;
  const ScrollArea& bar = shell_.scrollAreas.bar;
  // The bar's whole strip turns the wheel into sideways scrolling, not only its tabs.
  const Rect client = window_.ClientRect();
  const bool overBar = bar.Exists() && y >= bar.viewport.top - 8 && y <= bar.viewport.bottom + 8 &&
                       p.x >= client.left && p.x <= client.right;
  // Several steps can arrive before the next paint: each goes on from the last.
  if (inside(list)) {
    if (!ScrollTo(shell_.scroll.list, list, dy != 0 ? dy : dx)) return;
  } else if (overBar) {
    if (!ScrollTo(shell_.scroll.bar, bar, dx != 0 ? dx : dy)) return;
  } else {
    return;
  }
  window_.RedrawNow();
  Hover(p);  // the rows moved under a still cursor
}

void Shell::ScrollBar(float delta) {
  if (ScrollTo(shell_.scroll.bar, shell_.scrollAreas.bar, delta)) window_.Invalidate();
}

ChromeScroll Shell::ScrollRequest() const {
  ChromeScroll request = shell_.scroll;
  const Space* space = state_.ActiveSpace();
  const TabId active = space && space->activeTabId ? *space->activeTabId : 0;
  if (active != shell_.revealedTab) request.reveal = active;
  return request;
}

void Shell::OnPainted(const ScrollAreas& areas) {
  shell_.scrollAreas = areas;
  if (areas.list.Exists()) shell_.scroll.list = areas.list.offset;
  if (areas.bar.Exists()) shell_.scroll.bar = areas.bar.offset;
  // With the chrome hidden nothing was shown: the tab is revealed once it is.
  if (!areas.list.Exists() && !areas.bar.Exists()) return;
  const Space* space = state_.ActiveSpace();
  shell_.revealedTab = space && space->activeTabId ? *space->activeTabId : 0;
}

void Shell::PressTab(TabId id, Point p, KeyModifiers modifiers) {
  if (modifiers.shift && state_.ActiveSpace()) {
    ShiftSelect(id, modifiers.ctrl);
    window_.Invalidate();
  } else if (modifiers.ctrl) {
    auto& selection = shell_.selection;
    const auto it = std::find(selection.begin(), selection.end(), id);
    if (it != selection.end()) {
      selection.erase(it);
    } else {
      selection.push_back(id);
    }
    shell_.selectionAnchor = id;
    window_.Invalidate();
  } else {
    // Nothing happens until the release tells a click from a drag.
    shell_.dragTabId = id;
    shell_.dragging = false;
    shell_.dropZone = 0;
    shell_.dragStart = p;
    window_.CaptureMouse();
  }
}

void Shell::ShiftSelect(TabId id, bool keepSelection) {
  const Space& space = *state_.ActiveSpace();
  const std::vector<TabId> order = VisibleTabOrder(space);
  const auto indexOf = [&order](TabId t) { return std::find(order.begin(), order.end(), t); };
  if (shell_.selectionAnchor == 0 || indexOf(shell_.selectionAnchor) == order.end()) {
    shell_.selectionAnchor = space.activeTabId.value_or(id);
  }
  if (!keepSelection) shell_.selection.clear();
  const auto select = [this](TabId t) {
    if (std::find(shell_.selection.begin(), shell_.selection.end(), t) == shell_.selection.end()) {
      shell_.selection.push_back(t);
    }
  };
  auto anchor = indexOf(shell_.selectionAnchor);
  auto target = indexOf(id);
  if (anchor != order.end() && target != order.end()) {
    if (target < anchor) std::swap(anchor, target);
    for (auto it = anchor; it <= target; ++it) select(*it);
  } else {
    select(id);
  }
}

void Shell::OnMouseMove(Point p) {
  shell_.pointer = p;
  if (shell_.resizing) ResizeChromeTo(p);
  if (shell_.dragSpaceId != 0) {
    if (!shell_.dragging && std::abs(p.x - shell_.dragStart.x) + std::abs(p.y - shell_.dragStart.y) >= 8) {
      shell_.dragging = true;
      window_.SetCursor(CursorShape::Hand);
    }
    return;
  }
  if (shell_.dragTabId == 0) {
    Hover(p);
    return;
  }
  if (!shell_.dragging) {
    if (std::abs(p.x - shell_.dragStart.x) + std::abs(p.y - shell_.dragStart.y) < 8) return;
    shell_.dragging = true;
    window_.SetCursor(CursorShape::Hand);
  }
  const Rect content = ComputeContentRect();
  // Over the chrome the drop moves the tab; only the page makes a split.
  const int zone = FindHitRegion(shell_.hitRegions, p) ? 0 : ComputeDropZone(content, p.x, p.y);
  if (zone != shell_.dropZone) {
    shell_.dropZone = zone;
    window_.ShowDropOverlay(zone, content);
  }
}

void Shell::ResizeChromeTo(Point p) {
  const Rect client = window_.ClientRect();
  std::int32_t* setting = nullptr;
  int value = 0;
  switch (settings_.tabBarPosition) {
    case TabBarPosition::Right: setting = &settings_.sidebarWidth, value = client.right - p.x; break;
    case TabBarPosition::Top: setting = &settings_.horizontalBarHeight, value = p.y; break;
    case TabBarPosition::Bottom: setting = &settings_.horizontalBarHeight, value = client.bottom - p.y; break;
    case TabBarPosition::Left:
    default: setting = &settings_.sidebarWidth, value = p.x; break;
  }
  value = setting == &settings_.sidebarWidth ? std::clamp(value, kMinSidebarWidth, kMaxSidebarWidth)
                                             : std::clamp(value, kMinBarHeight, kMaxBarHeight);
  if (*setting == value) return;
  *setting = value;
  UpdateLayout();
  window_.RedrawNow();
}

void Shell::Hover(Point p) {
  const auto region = FindHitRegion(shell_.hitRegions, p);
  const HitKind kind = region ? region->kind : HitKind::None;
  const std::uint64_t id = region ? region->id : 0;
  const TabId tab = (kind == HitKind::HitTab || kind == HitKind::HitTabClose) ? id : 0;
  if (kind == shell_.hoverKind && id == shell_.hoverId && tab == shell_.hoveredTabId) return;
  shell_.hoverKind = kind;
  shell_.hoverId = id;
  shell_.hoveredTabId = tab;
  window_.Invalidate();
}

void Shell::OnLeftRelease() {
  if (shell_.resizing) {
    shell_.resizing = false;
    window_.ReleaseMouse();
  }
  EndSpaceDrag(true);
  EndGesture(true);
}

void Shell::OnCaptureLost() {
  shell_.resizing = false;
  EndSpaceDrag(false);
  EndGesture(false);
}

void Shell::EndSpaceDrag(bool activate) {
  if (shell_.dragSpaceId == 0) return;
  const std::uint64_t dragged = shell_.dragSpaceId;
  const bool dragging = shell_.dragging;
  shell_.dragSpaceId = 0;
  shell_.dragging = false;
  if (!activate) return;
  window_.ReleaseMouse();
  if (!dragging) return;
  const Point p = shell_.pointer;
  const auto region = FindHitRegion(shell_.hitRegions, p);
  if (!region || region->kind != HitKind::HitSpace || region->id == dragged) return;
  const auto& spaces = state_.spaces;
  const auto target = std::find_if(spaces.begin(), spaces.end(), [&](const Space& s) { return s.id == region->id; });
  if (target == spaces.end()) return;
  if (state_.MoveSpace(dragged, static_cast<std::size_t>(target - spaces.begin()))) content_.StructureChanged();
}

bool Shell::DropOnChrome(TabId tab, Point p) {
  const auto region = FindHitRegion(shell_.hitRegions, p);
  if (!region) return false;
  switch (region->kind) {
    case HitKind::HitSpace: {
      const Space* home = state_.SpaceOfTab(tab);
      if (home && home->id != region->id) Apply(state_.MoveTabToSpace(tab, region->id, clock_()));
      break;
    }
    case HitKind::HitFolder:
    case HitKind::HitFolderKeepOpen: state_.MoveTabToFolder(tab, region->id); break;
    case HitKind::HitTab:
    case HitKind::HitTabClose: {
      // The drop's half of the row decides whether the tab lands before or after it.
      const bool across = !IsVerticalChrome(settings_);
      const RectF& row = region->box;
      const bool after = across ? static_cast<float>(p.x) > (row.left + row.right) / 2
                                : static_cast<float>(p.y) > (row.top + row.bottom) / 2;
      state_.MoveTabNextTo(tab, region->id, after);
      break;
    }
    default: return false;
  }
  content_.StructureChanged();
  return true;
}

void Shell::EndGesture(bool activate) {
  if (shell_.dragTabId == 0) return;
  const TabId tab = shell_.dragTabId;
  const bool dragging = shell_.dragging;
  const int zone = shell_.dropZone;
  // Reset before the capture is released: the capture-lost notification
  // that the release causes must find no pending press.
  shell_.dragTabId = 0;
  shell_.dragging = false;
  shell_.dropZone = 0;
  window_.ShowDropOverlay(0, {});
  if (!activate) return;
  window_.ReleaseMouse();
  const SteadyNanos now = clock_();
  if (!dragging) {
    shell_.selection.clear();
    shell_.selectionAnchor = tab;
    Apply(state_.ActivateTab(tab, now));
  } else if (zone == 0) {
    DropOnChrome(tab, shell_.pointer);
    return;
  } else {
    shell_.selection.clear();
    shell_.selectionAnchor = tab;
    const auto orientation = (zone == 3 || zone == 4) ? SplitOrientation::Vertical : SplitOrientation::Horizontal;
    Apply(state_.SplitWith(tab, orientation, zone == 1 || zone == 3, now));
  }
  // A choice made in the temporarily shown chrome closes it.
  if (shell_.peeking && !settings_.sidebarVisible) {
    shell_.peeking = false;
    UpdateLayout();
  }
}

void Shell::OnLifecycleTimer() {
  const LifecycleActions actions = state_.EvaluateLifecycle(clock_(), settings_.Lifecycle());
  if (actions.lightSleep.empty() && actions.unload.empty()) return;
  Apply(actions);
}

}  // namespace zelm
