// The loading line: a thin line along the top edge of the shown tab's
// content while its page loads, filled as far as the load has got.
#pragma once

#include "app/shell_ports.h"
#include "ui/canvas.h"
#include "ui/theme_palette.h"

namespace zelm {

inline constexpr int kProgressLineHeight = 3;
// A load that has just started still shows a little of the line.
inline constexpr int kProgressLineMinPercent = 8;

Rect PlaceProgressLine(const Rect& content);
void PaintProgressLine(Canvas& canvas, const ThemePalette& palette, int width, int height, int percent);

}  // namespace zelm
