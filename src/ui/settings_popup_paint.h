// Drawing of the settings popup. Every pill drawn becomes a control entry,
// so the painted rectangles are exactly the clickable ones.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/settings_popup.h"

namespace zelm {

// A paint in progress: the surface, the popup's palette, its size and the
// running vertical position of the next row.
struct PopupPainter {
  Canvas& canvas;
  const ThemePalette& palette;
  float w;
  float h;
  float y;
  HitRegions& controls;
  int hoverIndex;
};

void DrawSectionHeader(PopupPainter& p, std::u16string_view text);
void DrawToggleRow(PopupPainter& p, std::u16string_view label, std::u16string_view note,
                   bool value, std::int32_t id);
// The same with a note of several lines.
void DrawToggleRow(PopupPainter& p, std::u16string_view label, std::span<const std::u16string_view> notes, bool value,
                   std::int32_t id);
void DrawPill(PopupPainter& p, const RectF& box, std::u16string_view label, std::int32_t id,
              bool selected);

// Redraws the whole popup at size w x h and rebuilds its control list.
void PaintSettingsPopup(SettingsPopup& popup, Canvas& canvas, float w, float h);

}  // namespace zelm
