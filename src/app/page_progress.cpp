/*
 * Works out where the loading line goes and paints it, a soft strip across the whole width under a
 * stronger one for the loaded part.
 */
#include "app/page_progress.h"

#include <algorithm>

namespace zelm {

Rect PlaceProgressLine(const Rect& content) {
  return {content.left, content.top, content.right, std::min(content.bottom, content.top + kProgressLineHeight)};
}

void PaintProgressLine(Canvas& canvas, const ThemePalette& p, int width, int height, int percent) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  canvas.FillRect({0, 0, w, h}, p.accentSoft);
  // 3 percent of a 200 wide line is raised to 8 and fills 16.
  const int shown = std::clamp(percent, kProgressLineMinPercent, 100);
  canvas.FillRect({0, 0, w * static_cast<float>(shown) / 100.0f, h}, p.accent);
}

}  // namespace zelm
