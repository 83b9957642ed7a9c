// The main window's behaviour: frame hit testing, the cursor, the left
// button state machine (selection, click, drag to split, chrome resize),
// the timers and shutdown. Platform events come in as calls; effects go
// out through ShellWindow and ShellContent.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell_geometry.h"
#include "app/shell_ports.h"
#include "model/browser_state.h"
#include "ui/chrome_scroll.h"
#include "ui/hit_region.h"
#include "web/memory_stats.h"

namespace zelm {

// The shell's variables (one per window process).
struct ShellState {
  MemoryStats latestStats;
  std::uint64_t scenarioSpaceId = 0;
  std::vector<TabId> benchmarkTabIds;
  TabId privateScenarioTabId = 0;

  HitRegions hitRegions;  // refilled on every paint
  ScrollAreas scrollAreas;  // where the last paint drew its scrolling lists
  ChromeScroll scroll;      // the offsets the next paint starts from
  TabId revealedTab = 0;    // the active tab the lists last brought into view

  TabId hoveredTabId = 0;
  HitKind hoverKind = HitKind::None;
  std::uint64_t hoverId = 0;
  std::vector<TabId> selection;
  TabId selectionAnchor = 0;
  TabId dragTabId = 0;
  std::uint64_t dragSpaceId = 0;  // a space chip held to reorder the spaces
  bool dragging = false;
  Point dragStart;
  Point pointer;  // the last position the mouse moved to
  int dropZone = 0;
  bool resizing = false;
  bool peeking = false;
  bool headerShown = false;
  // A page fills the whole window: no chrome, no overlay, no peeking.
  bool contentFullscreen = false;
  // Rows of the notice line; the pages give up their height.
  std::size_t noticeRows = 0;
};

class Shell {
 public:
  using Clock = std::function<SteadyNanos()>;

  Shell(BrowserState& state, AppSettings& settings, ShellWindow& window, ShellContent& content, Clock clock);

  ShellState& State() { return shell_; }
  const AppSettings& Settings() const { return settings_; }
  const ShellState& State() const { return shell_; }

  bool ChromeShown() const {
    return !shell_.contentFullscreen && (settings_.sidebarVisible || shell_.peeking);
  }
  Rect ComputeContentRect() const;
  void UpdateLayout();
  // Shows, moves or hides the header overlay and the peek handle as the
  // state says (also after the window moved or lost activation).
  void PlaceOverlays();
  void ToggleSidebar();
  void CycleTabBarPosition();

  // Where a point of the window (window coordinates) acts on the frame.
  FrameHit HitTestFrame(Point p) const;
  CursorShape CursorAt(Point p) const;

  void OnLeftPress(Point p, KeyModifiers modifiers);
  // A press inside a page: in a split, its pane's tab becomes the active one.
  void OnContentPress(Point p);
  // A middle click closes the tab under it.
  void OnMiddlePress(Point p);
  // The wheel or touchpad over a scrolling list, in pixels: positive moves
  // on towards the list's end. Vertical lists take dy (dx when there is
  // none), the tab bar dx (dy when there is none).
  void OnWheel(Point p, float dx, float dy);
  void OnMouseMove(Point p);
  void OnLeftRelease();
  void OnCaptureLost();

  // What the next paint starts from: the offsets, and the active tab to
  // reveal when it changed since the lists last showed it.
  ChromeScroll ScrollRequest() const;
  // After a paint: keeps the offsets it drew with and where its lists are.
  void OnPainted(const ScrollAreas& areas);

  // Closes a tab from the chrome or the keyboard (it can be reopened).
  void CloseTab(TabId id);

  // A click on a notice's button or close mark (HitNoticeAction,
  // HitNoticeClose) with the notice's id.
  std::function<void(HitKind, std::uint64_t)> onNoticeClick;

  // The idle rule; the web views are touched only when it chose something.
  void OnLifecycleTimer();

  // The hover tick: peeks the hidden chrome and shows or hides the header
  // overlay from where the cursor is (client coordinates).
  void UpdateHover(bool inFront, std::optional<Point> cursor, bool settingsPopupOpen);
  void OnWindowDeactivated();

 private:
  void PressTab(TabId id, Point p, KeyModifiers modifiers);
  void ShiftSelect(TabId id, bool keepSelection);
  void ResizeChromeTo(Point p);
  void Hover(Point p);
  void EndGesture(bool activate);
  void EndSpaceDrag(bool activate);
  // A tab dropped on the chrome: onto a space chip, a folder row or another
  // tab's row. False when the point holds none of these.
  bool DropOnChrome(TabId tab, Point p);
  void ScrollBar(float delta);
  void Apply(const LifecycleActions& actions) { content_.ApplyLifecycle(actions); }

  BrowserState& state_;
  AppSettings& settings_;
  ShellWindow& window_;
  ShellContent& content_;
  Clock clock_;
  ShellState shell_;
};

}  // namespace zelm
