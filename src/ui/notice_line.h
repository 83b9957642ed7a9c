// The notice line at the foot of the content area, one row per notice:
// its text, an optional button and a close mark. The page gives up the
// rows' height while they are shown; passing status texts float over the
// page's lower corner instead, so they never move it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/chrome_frame.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {

struct NoticeRow {
  std::uint64_t id = 0;  // the hit regions' id
  std::u16string_view text;
  std::u16string_view actionLabel;  // empty: no button
};

inline constexpr int kNoticeRowHeight = 34;
// More notices at once wait for one of these to go.
inline constexpr std::size_t kMostNoticeRows = 3;

// The height the rows take from the bottom of the content area.
int NoticeLineHeight(std::size_t rows);

// Draws the rows (at most kMostNoticeRows, the first ones) into `line` and
// registers each button as HitNoticeAction and each close mark as
// HitNoticeClose, both with the row's id.
void DrawNoticeLine(Canvas& canvas, const ThemePalette& palette, const RectF& line, const std::vector<NoticeRow>& rows,
                    const ChromeInput& input, HitRegions& regions);

inline constexpr int kStatusBubbleHeight = 26;

// Where the status text floats: over the content's lower left corner, as
// wide as the text (trimmed to the content's width).
Rect StatusBubbleRect(Canvas& measurer, std::u16string_view text, const Rect& content);
void PaintStatusBubble(Canvas& canvas, const ThemePalette& palette, int width, int height, std::u16string_view text);

}  // namespace zelm
