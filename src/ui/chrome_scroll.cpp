#include "ui/chrome_scroll.h"

#include <algorithm>

namespace zelm {

float FitScroll(float offset, float length, float extent, std::optional<ScrollSpan> reveal) {
  if (reveal) {
    if (reveal->end > offset + length) offset = reveal->end - length;
    if (reveal->start < offset) offset = reveal->start;
  }
  return std::clamp(offset, 0.0f, std::max(extent - length, 0.0f));
}

float ScrolledBy(const ScrollArea& area, float delta) {
  return std::clamp(area.offset + delta, 0.0f, area.MaxOffset());
}

}  // namespace zelm
