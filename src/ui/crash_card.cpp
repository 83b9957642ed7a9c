#include "ui/crash_card.h"

#include <algorithm>

#include "ui/chrome_parts.h"
#include "ui/chrome_texts.h"
#include "ui/text_formats.h"

namespace zelm {
namespace {

constexpr float kCardWidth = 420;
constexpr float kCardHeight = 150;
constexpr float kButtonWidth = 132;
constexpr float kButtonHeight = 34;

}  // namespace

void DrawCrashCard(Canvas& canvas, const ThemePalette& p, const RectF& pane, TabId tab, bool reloadHovered,
                   HitRegions& regions) {
  canvas.FillRect(pane, p.windowBackground);
  // A pane too small for the card still gets its button: the page must be
  // reloadable from wherever it is.
  const float w = std::min(kCardWidth, std::max(pane.Width() - 32, kButtonWidth + 24));
  const float h = std::min(kCardHeight, std::max(pane.Height() - 32, kButtonHeight + 24));
  const float x = pane.left + (pane.Width() - w) / 2;
  const float y = pane.top + std::max((pane.Height() - h) / 3, 0.0f);
  const RectF card{x, y, x + w, y + h};
  canvas.PushClip(pane);
  canvas.FillRoundedRect(card, 12, p.raisedFill);
  canvas.OutlineRoundedRect(card, 12, p.border, 1.25f);
  canvas.DrawText(texts::kCrashTitle, bodyBoldCenteredFormat, {x + 16, y + 18, x + w - 16, y + 44}, p.text);
  // The note takes a second line rather than losing its end.
  const std::vector<std::u16string> note = WrapText(texts::kCrashNote, smallCenteredFormat, w - 32, 2, canvas);
  const float lineHeight = note.size() > 1 ? 16.0f : 24.0f;
  for (std::size_t i = 0; i < note.size(); ++i) {
    const float top = y + 46 + lineHeight * static_cast<float>(i);
    canvas.DrawText(note[i], smallCenteredFormat, {x + 16, top, x + w - 16, top + lineHeight}, p.mutedText);
  }
  const float bx = x + (w - kButtonWidth) / 2;
  const float by = y + h - kButtonHeight - 22;
  const RectF button{bx, by, bx + kButtonWidth, by + kButtonHeight};
  canvas.FillRoundedRect(button, 8, reloadHovered ? p.accent : p.accentSoft);
  canvas.DrawText(texts::kCrashReload, bodyBoldCenteredFormat, button, reloadHovered ? p.windowBackground : p.text);
  canvas.PopClip();
  RegisterClipped(regions, button, pane, HitKind::HitReloadCrashed, tab, std::u16string(texts::kTipReloadCrashed));
}

}  // namespace zelm
