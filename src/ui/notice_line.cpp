#include "ui/notice_line.h"

#include <algorithm>
#include <cmath>

#include "ui/chrome_parts.h"
#include "ui/chrome_texts.h"
#include "ui/draw_icon.h"
#include "ui/text_formats.h"

namespace zelm {
namespace {

constexpr float kPadding = 12;
constexpr float kMarkRadius = 4;
constexpr float kCloseSize = 24;
constexpr float kButtonHeight = 24;
constexpr float kButtonPadding = 12;
constexpr float kBubblePadding = 10;
constexpr float kBubbleMargin = 8;

bool Hovered(const ChromeInput& input, HitKind kind, std::uint64_t id) {
  return input.hoverKind == kind && input.hoverId == id;
}

void DrawRow(Canvas& canvas, const ThemePalette& p, const RectF& row, const NoticeRow& notice, const ChromeInput& input,
             HitRegions& regions) {
  canvas.FillRect(row, p.raisedFill);
  canvas.DrawLine({row.left, row.top + 0.5f}, {row.right, row.top + 0.5f}, p.border, 1);
  const float middle = (row.top + row.bottom) / 2;
  canvas.FillEllipse({row.left + kPadding + kMarkRadius, middle}, kMarkRadius, kMarkRadius, p.danger);

  float right = row.right - kPadding / 2;
  const RectF close{right - kCloseSize, middle - kCloseSize / 2, right, middle + kCloseSize / 2};
  const bool closeHovered = Hovered(input, HitKind::HitNoticeClose, notice.id);
  if (closeHovered) canvas.FillRoundedRect(close, 6, p.hoverFill);
  DrawIcon(canvas, HitKind::HitNoticeClose, close, closeHovered ? p.text : p.mutedText);
  Register(regions, close, HitKind::HitNoticeClose, notice.id, std::u16string(texts::kTipCloseNotice));
  right = close.left - kPadding / 2;

  const float textLeft = row.left + kPadding + 2 * kMarkRadius + kPadding;
  if (!notice.actionLabel.empty()) {
    const float labelWidth = canvas.MeasureText(notice.actionLabel, smallCenteredFormat);
    // The button never takes more than a third of the row: the text says
    // what is wrong, the button only offers a way out.
    const float width = std::min(std::ceil(labelWidth) + 2 * kButtonPadding, (row.right - textLeft) / 3);
    const RectF button{right - width, middle - kButtonHeight / 2, right, middle + kButtonHeight / 2};
    const bool hovered = Hovered(input, HitKind::HitNoticeAction, notice.id);
    canvas.FillRoundedRect(button, 6, hovered ? p.accent : p.accentSoft);
    canvas.DrawText(notice.actionLabel, smallCenteredFormat, button, hovered ? p.windowBackground : p.text);
    Register(regions, button, HitKind::HitNoticeAction, notice.id, std::u16string(notice.actionLabel));
    right = button.left - kPadding;
  }
  if (right <= textLeft) return;
  const RectF text{textLeft, row.top, right, row.bottom};
  canvas.DrawText(notice.text, bodyFormat, text, p.text);
  // A long path or reason is cut with an ellipsis: the whole text rests
  // under the pointer.
  Register(regions, text, HitKind::None, notice.id, std::u16string(notice.text));
}

}  // namespace

int NoticeLineHeight(std::size_t rows) { return static_cast<int>(std::min(rows, kMostNoticeRows)) * kNoticeRowHeight; }

void DrawNoticeLine(Canvas& canvas, const ThemePalette& palette, const RectF& line, const std::vector<NoticeRow>& rows,
                    const ChromeInput& input, HitRegions& regions) {
  const std::size_t shown = std::min(rows.size(), kMostNoticeRows);
  if (shown == 0 || line.Width() <= 0) return;
  canvas.PushClip(line);
  for (std::size_t i = 0; i < shown; ++i) {
    const float top = line.top + static_cast<float>(i * kNoticeRowHeight);
    DrawRow(canvas, palette, {line.left, top, line.right, top + kNoticeRowHeight}, rows[i], input, regions);
  }
  canvas.PopClip();
}

Rect StatusBubbleRect(Canvas& measurer, std::u16string_view text, const Rect& content) {
  const float most = static_cast<float>(content.Width()) - 2 * kBubbleMargin;
  const float width = std::min(std::ceil(measurer.MeasureText(text, smallFormat)) + 2 * kBubblePadding, most);
  const int w = std::max(static_cast<int>(width), 0);
  const int left = content.left + static_cast<int>(kBubbleMargin);
  const int bottom = content.bottom - static_cast<int>(kBubbleMargin);
  return {left, bottom - kStatusBubbleHeight, left + w, bottom};
}

void PaintStatusBubble(Canvas& canvas, const ThemePalette& p, int width, int height, std::u16string_view text) {
  const RectF box{0, 0, static_cast<float>(width), static_cast<float>(height)};
  canvas.Clear(p.panelBackground);
  canvas.OutlineRect({0.5f, 0.5f, box.right - 0.5f, box.bottom - 0.5f}, p.border, 1);
  canvas.DrawText(text, smallFormat, {kBubblePadding, 0, box.right - kBubblePadding, box.bottom}, p.mutedText);
}

}  // namespace zelm
