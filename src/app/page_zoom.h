// Page zoom: Ctrl+plus and Ctrl+minus walk the usual steps from 25 % to
// 500 %, Ctrl+0 goes back to 100 %. A normal window remembers the level of
// each site (its web origin) until the browser ends, so every page of the
// site opens at it; a private window keeps nothing, and a tab there starts
// every other site at 100 %. A small indicator says the new level for a
// moment.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <unordered_map>

#include "app/shell_ports.h"
#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/theme_palette.h"

namespace zelm {

inline constexpr std::array<int, 17> kZoomSteps{25, 33, 50, 67, 75, 80, 90, 100, 110,
                                                125, 150, 175, 200, 250, 300, 400, 500};
inline constexpr int kDefaultZoom = 100;
// How long the indicator stays after the last change.
inline constexpr int kZoomIndicatorMs = 1500;

// The next step above (`direction` > 0) or below (< 0) `percent`, staying
// at the ends; `direction` 0 is the reset to 100 %. A level between two
// steps moves to the nearer step in the asked direction.
int ZoomStep(int percent, int direction);

// "110%".
std::u16string ZoomIndicatorText(int percent);

class PageZoom {
 public:
  // Sets the page's zoom factor (1.0 = 100 %).
  using ApplyPort = std::function<void(TabId tab, double factor)>;

  PageZoom(bool rememberSites, ApplyPort apply);

  // A zoom key (or Ctrl+wheel) on the tab that shows `url`; returns the
  // new level. In a normal window every open tab of the site takes it.
  int Change(TabId tab, const std::u16string& url, int direction);
  // The tab shows a new address: a new site brings its own level.
  void OnSourceChanged(TabId tab, const std::u16string& url);
  int LevelOf(TabId tab) const;

 private:
  void Set(TabId tab, int percent);

  bool rememberSites_;
  ApplyPort apply_;
  std::unordered_map<std::u16string, int> sites_;
  struct TabZoom {
    std::u16string site;
    int percent = kDefaultZoom;
  };
  std::unordered_map<TabId, TabZoom> tabs_;
};

// The indicator: at the top right of `content`, under the find bar when
// that is open.
inline constexpr int kZoomIndicatorWidth = 84;
inline constexpr int kZoomIndicatorHeight = 34;
Rect PlaceZoomIndicator(const Rect& content, bool findBarOpen);
void PaintZoomIndicator(Canvas& canvas, const ThemePalette& palette, int width, int height, int percent);

}  // namespace zelm
