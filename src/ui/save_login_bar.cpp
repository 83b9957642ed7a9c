#include "ui/save_login_bar.h"

#include <algorithm>

#include "ui/chrome_texts.h"
#include "base/utf.h"

namespace zelm {
namespace {

bool Hidden(char16_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0x200E ||
         c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x061C;
}

}  // namespace

std::u16string ShownUserName(std::u16string_view user) {
  std::u16string shown;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < user.size() && characters < save_login_bar::kMaxUserChars; ++i) {
    const char16_t c = user[i];
    if (Hidden(c)) continue;
    shown.push_back(c);
    const bool pair = IsHighSurrogate(c) && i + 1 < user.size() && IsLowSurrogate(user[i + 1]);
    if (pair) shown.push_back(user[++i]);
    ++characters;
  }
  return shown;
}

std::u16string SaveQuestionText(std::u16string_view site, std::u16string_view user) {
  const std::u16string shown = ShownUserName(user);
  return texts::SaveLoginQuestion(site, shown.empty() ? texts::kNoUserName : std::u16string_view(shown));
}

SaveBarLayout PlaceSaveBar(const Rect& content) {
  namespace sb = save_login_bar;
  SaveBarLayout layout;
  layout.bar = Rect::Sized(content.left, content.top + std::max(content.Height() - sb::kHeight, 0),
                           std::max(content.Width(), 0), sb::kHeight);
  const int buttonTop = (sb::kHeight - sb::kButtonHeight) / 2;
  const int noLeft = layout.bar.Width() - sb::kMargin - sb::kButtonWidth;
  const int yesLeft = noLeft - 8 - sb::kButtonWidth;
  layout.no = Rect::Sized(noLeft, buttonTop, sb::kButtonWidth, sb::kButtonHeight);
  layout.yes = Rect::Sized(yesLeft, buttonTop, sb::kButtonWidth, sb::kButtonHeight);
  layout.text = Rect::Sized(sb::kMargin + 4, 0, std::max(yesLeft - sb::kMargin - 12, 0), sb::kHeight);
  return layout;
}

HitRegions SaveBarTips(const SaveBarLayout& layout, std::u16string_view text) {
  return {{ToRectF(layout.yes), HitKind::None, 0, std::u16string(texts::kTipSaveLogin)},
          {ToRectF(layout.no), HitKind::None, 0, std::u16string(texts::kTipDontSaveLogin)},
          {ToRectF(layout.text), HitKind::None, 0, std::u16string(text)}};
}

SaveBarButton SaveBarButtonAt(const SaveBarLayout& layout, int x, int y) {
  if (layout.yes.Contains(x, y)) return SaveBarButton::Yes;
  if (layout.no.Contains(x, y)) return SaveBarButton::No;
  return SaveBarButton::None;
}

void PaintSaveBar(Canvas& canvas, const ThemePalette& palette, const SaveBarLayout& layout,
                  std::u16string_view text, SaveBarButton hovered) {
  namespace sb = save_login_bar;
  const float width = static_cast<float>(layout.bar.Width());
  canvas.Clear(palette.panelBackground);
  canvas.DrawLine({0, 0.5f}, {width, 0.5f}, palette.border, 1);
  canvas.DrawText(text, TextFormat{.size = sb::kFontPixels, .trimmed = true}, ToRectF(layout.text), palette.text);
  const TextFormat label{.size = sb::kFontPixels, .weight = 600, .align = TextAlign::Center};
  const struct {
    const Rect& box;
    std::u16string_view label;
    SaveBarButton button;
  } buttons[] = {{layout.yes, texts::kYes, SaveBarButton::Yes}, {layout.no, texts::kNo, SaveBarButton::No}};
  for (const auto& b : buttons) {
    const RectF box = ToRectF(b.box);
    canvas.FillRoundedRect(box, 6, hovered == b.button ? palette.hoverFill : palette.controlFill);
    canvas.OutlineRoundedRect(box, 6, palette.border, 1);
    canvas.DrawText(b.label, label, box, palette.text);
  }
}

}  // namespace zelm
