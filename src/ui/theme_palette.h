// The colours of a theme. Every drawing of the chrome takes its colours from
// one palette, chosen by AppSettings.theme.
#pragma once

#include <cstdint>

#include "model/browser_state.h"
#include "ui/canvas.h"

namespace zelm {

struct ThemePalette {
  Color windowBackground = 0;
  Color panelBackground = 0;
  Color controlFill = 0;
  Color hoverFill = 0;
  Color raisedFill = 0;
  Color border = 0;
  Color text = 0;
  Color mutedText = 0;
  Color accent = 0;
  Color accentSoft = 0;
  Color danger = 0;
  // Stored byte-swapped (0x00BBGGRR) for the places that want that order.
  std::uint32_t gdiBackground = 0;
  std::uint32_t gdiText = 0;
  bool isDark = false;
  bool operator==(const ThemePalette&) const = default;
};

// The dark palette for Theme::Dark, the light one for every other value.
ThemePalette MakePalette(Theme theme);

// 0xRRGGBB -> 0x00BBGGRR.
constexpr std::uint32_t SwapRedBlue(Color c) {
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

}  // namespace zelm
