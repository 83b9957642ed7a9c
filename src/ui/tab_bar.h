// The horizontal tab strip across the top or bottom of the main window.
#pragma once

#include "ui/chrome_frame.h"

namespace zelm {

// The bar's vertical placement and the band every item of it spans.
struct TabBarGeometry {
  float top = 0;      // Y
  float height = 0;   // E, clamped
  float padding = 0;  // p
  bool compact = false;
  float BandTop() const { return top + padding; }
  float BandBottom() const { return top + height - padding; }
};
TabBarGeometry TabBarGeometryOf(const AppSettings& settings, float targetHeight);

// The address field's width; it starts at x = 128 and the tabs 6 after it.
float TabBarAddressWidth(float targetWidth);

// Draws the bar and registers its regions in drawing order.
void DrawTabBar(const ChromeFrame& f);

}  // namespace zelm
