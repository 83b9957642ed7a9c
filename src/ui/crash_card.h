// The card a page whose renderer died shows in its place: what happened
// and a button that reloads it.
#pragma once

#include <string_view>

#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {


// Fills `pane` (the page's place in the window) and draws the card in its
// middle; the button is registered as HitReloadCrashed with `tab` as id.
void DrawCrashCard(Canvas& canvas, const ThemePalette& palette, const RectF& pane, TabId tab,
                   bool reloadHovered, HitRegions& regions);

}  // namespace zelm
