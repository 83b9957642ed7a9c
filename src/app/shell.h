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
#include "ui/hit_region.h"
#include "web/memory_stats.h"

namespace zelm {

struct Point {
  int x = 0, y = 0;
};

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
};

// The shell's variables (one per window process).
struct ShellState {
  std::u16string statusText = u"Idle (0 WebView2 processes)";
  MemoryStats latestStats;
  std::uint64_t scenarioSpaceId = 0;
  std::vector<TabId> benchmarkTabIds;
  TabId privateScenarioTabId = 0;

  HitRegions hitRegions;  // refilled on every paint

  TabId hoveredTabId = 0;
  HitKind hoverKind = HitKind::None;
  std::uint64_t hoverId = 0;
  std::vector<TabId> selection;
  TabId selectionAnchor = 0;
  TabId dragTabId = 0;
  bool dragging = false;
  Point dragStart;
  int dropZone = 0;
  bool resizing = false;
  bool peeking = false;
  bool headerShown = false;
};

class Shell {
 public:
  using Clock = std::function<SteadyNanos()>;

  Shell(BrowserState& state, AppSettings& settings, ShellWindow& window, ShellContent& content, Clock clock);

  ShellState& State() { return shell_; }
  const ShellState& State() const { return shell_; }

  bool ChromeShown() const { return settings_.sidebarVisible || shell_.peeking; }
  IntRect ComputeContentRect() const;
  void UpdateLayout();
  // Shows, moves or hides the header overlay and the peek handle as the
  // state says (also after the window moved or lost activation).
  void PlaceOverlays();
  void ToggleSidebar();
  void CycleTabBarPosition();

  // Where a point of the window (window coordinates) acts on the frame.
  FrameHit HitTestFrame(Point p) const;
  CursorShape CursorAt(Point p) const;

  void OnLeftPress(Point p, Modifiers modifiers);
  void OnMouseMove(Point p);
  void OnLeftRelease();
  void OnCaptureLost();

  // The idle rule; the web views are touched only when it chose something.
  void OnLifecycleTimer();

  // The hover tick: peeks the hidden chrome and shows or hides the header
  // overlay from where the cursor is (client coordinates).
  void UpdateHover(bool inFront, std::optional<Point> cursor, bool settingsPopupOpen);
  void OnWindowDeactivated();

 private:
  void PressTab(TabId id, Point p, Modifiers modifiers);
  void ShiftSelect(TabId id, bool keepSelection);
  void ResizeChromeTo(Point p);
  void Hover(Point p);
  void EndGesture(bool activate);
  void Apply(const LifecycleActions& actions) { content_.ApplyLifecycle(actions); }

  BrowserState& state_;
  AppSettings& settings_;
  ShellWindow& window_;
  ShellContent& content_;
  Clock clock_;
  ShellState shell_;
};

}  // namespace zelm
