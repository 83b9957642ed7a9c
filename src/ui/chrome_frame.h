// What one paint of the main window's chrome works from: the surface, the
// palette, the model and the input state of that moment, and the list the
// drawing fills with its clickable regions.
#pragma once

#include <cstdint>
#include <vector>

#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/chrome_scroll.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {

// Why the shown page's address carries the "Não seguro" mark, if it does.
enum class AddressWarning { None, PlainHttp, Certificate };

// The shell's hover and selection state as the paint sees it.
struct ChromeInput {
  std::vector<TabId> selection;
  TabId hoveredTabId = 0;
  HitKind hoverKind = HitKind::None;
  std::uint64_t hoverId = 0;
  bool maximised = false;
  bool peeking = false;
  ChromeScroll scroll;
  std::vector<TabId> loading = {};  // tabs whose page is loading
  AddressWarning addressWarning = AddressWarning::None;  // of the shown tab's page
  bool addressEditing = false;                           // the command bar is open on the shown tab's address
};

struct ChromeFrame {
  Canvas& canvas;
  const ThemePalette& palette;
  float width;
  float height;
  const BrowserState& state;
  const AppSettings& settings;
  const ChromeInput& input;
  HitRegions& regions;
  ScrollAreas& scroll;  // where this paint drew its scrolling lists
};

}  // namespace zelm
