// What the window shell needs from the platform and from the web content
// host. The Qt front end implements these; tests use fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/geometry.h"
#include "model/browser_state.h"

namespace zelm {

// The keys held with a click or a key press.
struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
};

enum class CursorShape { Default, Hand, SizeWestEast, SizeNorthSouth };

// The peek handle's rectangle in client coordinates: a vertical pill for a
// sidebar, a horizontal one for a bar.
struct PeekHandlePlacement {
  Rect rect;
  bool vertical = true;
  bool operator==(const PeekHandlePlacement&) const = default;
};

// Where the overlays of the main window go; none hides one.
struct OverlayPlacement {
  std::optional<Rect> header;  // client coordinates
  std::optional<PeekHandlePlacement> peekHandle;
  bool operator==(const OverlayPlacement&) const = default;
};

// One entry of a popup menu; id 0 is a separator. An entry with children
// opens a submenu of them and is not chosen itself.
struct MenuItem {
  MenuItem(int id = 0, std::u16string text = {}, std::vector<MenuItem> children = {})
      : id(id), text(std::move(text)), children(std::move(children)) {}

  int id;
  std::u16string text;
  std::vector<MenuItem> children;
  bool operator==(const MenuItem&) const = default;
};

enum class WindowMode { Normal, Maximized, FullScreen };

// The main window as the shell sees it.
class ShellWindow {
 public:
  virtual ~ShellWindow() = default;
  virtual bool Exists() const = 0;
  virtual Rect ClientRect() const = 0;  // (0, 0, width, height)
  virtual bool IsMaximized() const = 0;
  virtual bool IsMinimized() const = 0;
  virtual bool IsShown() const = 0;
  virtual bool IsFullScreen() const = 0;
  // Covers the screen, or goes back to a maximised or normal window.
  virtual void SetWindowMode(WindowMode mode) = 0;
  virtual void Invalidate() = 0;
  virtual void RedrawNow() = 0;
  virtual void FocusMainWindow() = 0;
  virtual void CaptureMouse() = 0;
  virtual void ReleaseMouse() = 0;
  virtual void SetCursor(CursorShape shape) = 0;
  virtual void Minimize() = 0;
  virtual void ToggleMaximized() = 0;
  virtual void RequestClose() = 0;
  // Zone 1-4 of the content rectangle, or 0 to hide the drop overlay.
  virtual void ShowDropOverlay(int zone, const Rect& contentRect) = 0;
  virtual void OpenCommandBar(bool newTab) = 0;
  virtual void OpenSettings() = 0;
  // Shows, moves or hides the header overlay and the peek handle.
  virtual void PlaceOverlays(const OverlayPlacement& placement) = 0;
  // Shows a popup menu at a client point until the user chooses; the
  // chosen item's id, or 0 when the menu was dismissed.
  virtual int ShowContextMenu(const std::vector<MenuItem>& items, int x, int y) = 0;
  // A one-line editor over `rect` (client coordinates) holding `text` all
  // selected. Enter or a click elsewhere hands the text to `done`; Escape
  // closes it without calling `done`.
  virtual void EditInPlace(const Rect& rect, const std::u16string& text,
                           std::function<void(const std::u16string&)> done) = 0;
};

// The part of the web content host the shell drives.
class ShellContent {
 public:
  virtual ~ShellContent() = default;
  virtual void SetContentRect(const Rect& rect) = 0;
  virtual void ApplyLifecycle(const LifecycleActions& actions) = 0;
  // Places the pages again after the split changed without a lifecycle step.
  virtual void LayoutPages() = 0;
  virtual bool HasWebViews() const = 0;
  virtual void GoBack(TabId id) = 0;
  virtual void GoForward(TabId id) = 0;
  virtual void Reload(TabId id) = 0;
  // False when the tab's page was not loading.
  virtual bool StopLoading(TabId id) = 0;
  // The tabs, spaces or folders changed in a way the session file keeps:
  // saved at once and redrawn.
  virtual void StructureChanged() = 0;
  // Asks the tab's page before it closes (a page may want to confirm
  // leaving); true when the page answers later, false to close at once.
  virtual bool CloseThroughPage(TabId id) = 0;
};

}  // namespace zelm
