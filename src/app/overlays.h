// The small windows floating over the main window: the header overlay (a
// caption strip with the title and the window buttons, shown when the
// cursor reaches the top of the content area), the peek handle (a pill on
// the edge of the hidden chrome) and the drop overlay (the half of the
// content a dragged tab will land in). Their geometry, drawing and the
// hover rule that shows and hides them; the front end only places widgets.
#pragma once

#include <optional>
#include <string_view>

#include "app/shell_ports.h"
#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {

inline constexpr int kHeaderOverlayHeight = 32;
inline constexpr int kPeekHandleAlpha = 125;   // of 255
inline constexpr int kDropOverlayAlpha = 88;   // of 255

std::u16string_view WindowTitle(bool isPrivate);

// The header overlay over the top of the content columns, at least 120 wide.
Rect HeaderOverlayRect(const Rect& content);

// The pill in the middle of the hidden chrome's edge; none while the
// chrome is visible or peeking.
std::optional<PeekHandlePlacement> PlacePeekHandle(const AppSettings& settings, bool peeking,
                                                   int clientWidth, int clientHeight);

// The half of the content a drop in `zone` (1 left, 2 right, 3 top,
// 4 bottom) makes room in, inset by 8; none for zone 0 or when nothing is left.
std::optional<Rect> DropOverlayRect(const Rect& content, int zone);

// Header overlay buttons: 0 none, 1 minimise, 2 maximise, 3 close; three
// 36-pixel columns at the right edge.
int HeaderButtonAt(int width, int x);

enum class HeaderAction { None, MoveWindow, Minimize, ToggleMaximized, Close };
// A press left of the buttons moves the window; a release on a button acts;
// a double click left of the buttons maximises or restores.
HeaderAction HeaderPressAction(int width, int x);
HeaderAction HeaderReleaseAction(int width, int x);
HeaderAction HeaderDoubleClickAction(int width, int x);

void PaintHeaderOverlay(Canvas& canvas, int width, int height, const ThemePalette& palette,
                        int hotButton, std::u16string_view title);
// What the header's parts do, for their tooltips: the caption moves the
// window, the buttons say their action (restore when `maximized`).
HitRegions HeaderOverlayTips(int width, int height, bool maximized);
void PaintPeekHandle(Canvas& canvas, const PeekHandlePlacement& handle, const ThemePalette& palette);
void PaintDropOverlay(Canvas& canvas, int width, int height, const ThemePalette& palette);

// What the 90 ms hover tick sees of the window and the cursor.
struct HoverInput {
  bool resizing = false;
  bool settingsPopupOpen = false;
  bool windowExists = true;
  bool minimized = false;
  bool inFront = false;  // the main window (or its header overlay) is the foreground window
  std::optional<int> cursorX, cursorY;  // client coordinates; none when unreadable
  Rect client;
};

struct HoverState {
  bool peeking = false;
  bool headerShown = false;
  bool operator==(const HoverState&) const = default;
};

// The peek and header rules: the hidden chrome peeks while the cursor is
// at its edge and until it leaves the chrome by 12 pixels; the header
// shows at the top 7 pixels of the content columns and stays within 4
// above and 38 below the top edge.
HoverState DecideHover(const HoverInput& input, const AppSettings& settings, HoverState current);

}  // namespace zelm
