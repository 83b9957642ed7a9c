// The chrome's glyphs, drawn from lines and ellipses so that they need no
// icon font or image.
#pragma once

#include "ui/canvas.h"
#include "ui/hit_region.h"

namespace zelm {

// Draws the glyph of a button kind centred in the rectangle; kinds without a
// glyph draw nothing.
void DrawIcon(Canvas& canvas, HitKind kind, const RectF& rect, Color color);

}  // namespace zelm
