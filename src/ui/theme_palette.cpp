#include "ui/theme_palette.h"

namespace zelm {

ThemePalette MakePalette(Theme theme) {
  if (theme == Theme::Dark) {
    return ThemePalette{
        .windowBackground = 0x111214,
        .panelBackground = 0x17191D,
        .controlFill = 0x22252C,
        .hoverFill = 0x2A2E37,
        .raisedFill = 0x313744,
        .border = 0x2B2F38,
        .text = 0xF2F4F8,
        .mutedText = 0x8E96A4,
        .accent = 0x5DA9FF,
        .accentSoft = 0x1D2D44,
        .danger = 0xFF6B6B,
        .gdiBackground = SwapRedBlue(0x22252C),
        .gdiText = SwapRedBlue(0xF2F4F8),
        .isDark = true,
    };
  }
  return ThemePalette{
      .windowBackground = 0xFFFFFF,
      .panelBackground = 0xF7F7F7,
      .controlFill = 0xEAEAEA,
      .hoverFill = 0xE3E3E6,
      .raisedFill = 0xFFFFFF,
      .border = 0xE4E4E7,
      .text = 0x1C1C1E,
      .mutedText = 0x6E6E73,
      .accent = 0x007AFF,
      .accentSoft = 0xE5F1FF,
      .danger = 0xE5484D,
      .gdiBackground = SwapRedBlue(0xFFFFFF),
      .gdiText = SwapRedBlue(0x1C1C1E),
      .isDark = false,
  };
}

}  // namespace zelm
