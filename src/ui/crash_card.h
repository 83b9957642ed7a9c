// The card a page whose renderer died shows in its place: what happened
// and a button that reloads it.
#pragma once

#include <string_view>

#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {

inline constexpr std::u16string_view kCrashTitle = u"Esta p\u00E1gina parou de funcionar";
inline constexpr std::u16string_view kCrashNote =
    u"O processo da p\u00E1gina terminou; as outras abas seguem abertas.";
inline constexpr std::u16string_view kCrashReload = u"Recarregar";

// Fills `pane` (the page's place in the window) and draws the card in its
// middle; the button is registered as HitReloadCrashed with `tab` as id.
void DrawCrashCard(Canvas& canvas, const ThemePalette& palette, const RectF& pane, TabId tab,
                   bool reloadHovered, HitRegions& regions);

}  // namespace zelm
