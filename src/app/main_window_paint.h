// One paint of the main window's own drawing: the chrome (sidebar, compact
// sidebar or tab bar), the gutters between split panes, the card of a
// crashed page and, while no page is shown, the card that invites an
// address. The hit regions are rebuilt from
// scratch in drawing order.
#pragma once

#include <vector>

#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/chrome_frame.h"
#include "ui/hit_region.h"
#include "ui/notice_line.h"
#include "ui/theme_palette.h"

namespace zelm {

// A shown page whose renderer died, and where its pane is.
struct CrashedPane {
  TabId tab = 0;
  RectF rect;
};

struct MainWindowPaint {
  float width = 0;
  float height = 0;
  const BrowserState& state;
  const AppSettings& settings;
  const ThemePalette& palette;
  const ChromeInput& input;
  bool hostHasWebViews = false;
  std::vector<CrashedPane> crashedPanes = {};  // drawn with the crash card
  std::vector<NoticeRow> notices = {};         // the notice line, oldest first
};

// Empties regions and refills them with what this paint draws; `scroll`,
// when given, learns where the scrolling lists were drawn.
void PaintMainWindow(Canvas& canvas, const MainWindowPaint& paint, HitRegions& regions,
                     ScrollAreas* scroll = nullptr);

}  // namespace zelm
