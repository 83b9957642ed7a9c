// The scrolling parts of the chrome: the sidebar's tab list (or the icon
// column) and the tab bar's strip. The shell keeps the offsets; each paint
// clamps them to what it laid out, brings the tab to reveal into view and
// reports where it drew each list, so the wheel and the arrows can act on
// the lists of the last frame shown.
#pragma once

#include <cstdint>
#include <optional>

#include "model/browser_state.h"
#include "ui/canvas.h"

namespace zelm {

// What the shell asks of the next paint.
struct ChromeScroll {
  float list = 0;   // pixels the vertical list is scrolled down
  float bar = 0;    // pixels the tab bar's strip is scrolled right
  TabId reveal = 0;  // a tab to bring into view (0: none)
};

// One list as a paint drew it: the part of the window it shows, how long
// its content is, and the offset it was drawn with (clamped and revealed).
struct ScrollArea {
  RectF viewport;
  float extent = 0;
  float offset = 0;
  bool vertical = true;

  bool Exists() const { return viewport.Width() > 0 && viewport.Height() > 0; }
  float Length() const { return vertical ? viewport.Height() : viewport.Width(); }
  float MaxOffset() const { return extent > Length() ? extent - Length() : 0; }
  bool Overflows() const { return extent > Length(); }
};

struct ScrollAreas {
  ScrollArea list;
  ScrollArea bar;
};

// An item of a list, from its start to its end along the list's axis,
// measured from the start of the content.
struct ScrollSpan {
  float start = 0;
  float end = 0;
};

// The offset to draw with: `offset` moved just enough that `reveal` lies in
// view (its start wins when it is longer than the view), then clamped to
// 0 … extent − length.
float FitScroll(float offset, float length, float extent, std::optional<ScrollSpan> reveal);

// A list that moves from `offset` by `delta` pixels, clamped to its content.
float ScrolledBy(const ScrollArea& area, float delta);

}  // namespace zelm
