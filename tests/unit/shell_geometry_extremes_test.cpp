// Coordinates at the ends of the int range: every distance is computed in
// 64-bit, so nothing overflows (UndefinedBehaviorSanitizer checks it).
#include <gtest/gtest.h>

#include <climits>

#include "app/shell_geometry.h"

namespace zelm {
namespace {

TEST(ShellGeometryExtremes, DropZonesOverTheWholeIntRange) {
  const Rect whole{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  const struct {
    const char* name;
    Rect content;
    int x, y;
    int zone;
  } rows[] = {
      {"top-left corner", whole, INT_MIN, INT_MIN, 3},
      {"bottom-right corner", whole, INT_MAX, INT_MAX, 4},
      {"middle, left of the centre", whole, -1, 0, 1},
      {"middle, right of the centre", whole, 1, 0, 2},
      {"outside a rectangle at the top end", {INT_MAX - 10, 0, INT_MAX, 10}, INT_MIN, 5, 0},
      {"a flat rectangle at the low end", {INT_MIN, INT_MIN, INT_MAX, INT_MIN}, INT_MAX, INT_MIN, 3},
  };
  for (const auto& row : rows) EXPECT_EQ(ComputeDropZone(row.content, row.x, row.y), row.zone) << row.name;
}

}  // namespace
}  // namespace zelm
