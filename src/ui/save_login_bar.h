// The question "save this login?" as a bar across the bottom of the web
// content (the top belongs to the window's header overlay): non-modal, no button chosen in advance, and nothing of the page
// on it but the user name, cleaned and cut short.
#pragma once

#include <string>
#include <string_view>

#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"
#include "ui/vault_dialogs.h"

namespace zelm {

namespace save_login_bar {
inline constexpr int kHeight = 44;
inline constexpr int kButtonWidth = 76;
inline constexpr int kButtonHeight = 28;
inline constexpr int kMargin = 10;
inline constexpr float kFontPixels = 13;
// Characters (not UTF-16 units) of a user name shown at most.
inline constexpr std::size_t kMaxUserChars = 64;
}  // namespace save_login_bar

// A user name as the bar shows it: control characters, line and paragraph
// separators and the invisible direction marks removed (a page could
// otherwise lay out lines or reorder what the browser says), then cut to
// kMaxUserChars characters without splitting a surrogate pair.
std::u16string ShownUserName(std::u16string_view user);

// "Salvar login para <site>? Usuario: <user>" with the user as shown.
std::u16string SaveQuestionText(std::u16string_view site, std::u16string_view user);

struct SaveBarLayout {
  Rect bar;  // window pixels
  // The parts in bar coordinates.
  Rect text, yes, no;
  bool operator==(const SaveBarLayout&) const = default;
};

// Across the bottom of the content area, buttons at the right end.
SaveBarLayout PlaceSaveBar(const Rect& content);

enum class SaveBarButton { None, Yes, No };
// The button under a point in bar coordinates.
SaveBarButton SaveBarButtonAt(const SaveBarLayout& layout, int x, int y);

// The whole question over its text (a narrow bar cuts it) and what each
// button does, in bar coordinates.
HitRegions SaveBarTips(const SaveBarLayout& layout, std::u16string_view text);

void PaintSaveBar(Canvas& canvas, const ThemePalette& palette, const SaveBarLayout& layout,
                  std::u16string_view text, SaveBarButton hovered);

}  // namespace zelm
