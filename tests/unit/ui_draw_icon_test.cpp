// Every glyph is drawn centred in its rectangle, in the given colour, and
// kinds without a glyph draw nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/draw_icon.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Call;
using uitest::Op;
using uitest::RecordingCanvas;

// Horizontal and vertical extent of everything drawn, relative to the centre.
struct Extent {
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  void Add(float x, float y) {
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
  }
};

Extent ExtentOf(const std::vector<Call>& calls, PointF c) {
  Extent e;
  for (const Call& call : calls) {
    switch (call.op) {
      case Op::Line:
        e.Add(call.from.x - c.x, call.from.y - c.y);
        e.Add(call.to.x - c.x, call.to.y - c.y);
        break;
      case Op::FillEllipse:
      case Op::OutlineEllipse:
        e.Add(call.from.x - call.radius - c.x, call.from.y - call.radiusY - c.y);
        e.Add(call.from.x + call.radius - c.x, call.from.y + call.radiusY - c.y);
        break;
      default:
        e.Add(call.rect.left - c.x, call.rect.top - c.y);
        e.Add(call.rect.right - c.x, call.rect.bottom - c.y);
        break;
    }
  }
  return e;
}

TEST(UiDrawIcon, EveryGlyphIsCentredInItsBox) {
  struct Case {
    HitKind kind;
    std::size_t calls;
    Extent extent;
  };
  // A 28-pixel box centred on (114, 50): window glyphs reach their caps.
  const Case cases[] = {
      {HitKind::HitBack, 2, {-2.5f, 2.5f, -4.5f, 4.5f}},
      {HitKind::HitForward, 2, {-2.5f, 2.5f, -4.5f, 4.5f}},
      {HitKind::HitReload, 2, {-4.5f, 5.0f, -5.5f, 4.5f}},
      {HitKind::HitToggleSidebar, 2, {-6.0f, 6.0f, -4.5f, 4.5f}},
      {HitKind::HitSettings, 6, {-5.5f, 5.5f, -5.3f, 5.3f}},
      {HitKind::HitNewTab, 2, {-4.5f, 4.5f, -4.5f, 4.5f}},
      {HitKind::HitMinimize, 1, {-4.5f, 4.5f, 0.5f, 0.5f}},
      {HitKind::HitMaximize, 1, {-4.0f, 4.0f, -4.0f, 4.0f}},
      {HitKind::HitClose, 2, {-4.0f, 4.0f, -4.0f, 4.0f}},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    DrawIcon(canvas, c.kind, {100, 36, 128, 64}, 0x123456);
    SCOPED_TRACE(static_cast<int>(c.kind));
    ASSERT_EQ(canvas.calls.size(), c.calls);
    for (const Call& call : canvas.calls) EXPECT_EQ(call.color, 0x123456u);
    const Extent e = ExtentOf(canvas.calls, {114, 50});
    EXPECT_NEAR(e.minX, c.extent.minX, 1e-4);
    EXPECT_NEAR(e.maxX, c.extent.maxX, 1e-4);
    EXPECT_NEAR(e.minY, c.extent.minY, 1e-4);
    EXPECT_NEAR(e.maxY, c.extent.maxY, 1e-4);
  }
}

TEST(UiDrawIcon, WindowGlyphsShrinkWithNarrowBoxes) {
  // In an 8-pixel cell the caps give way to the width: 0.28·8 and 0.25·8.
  RecordingCanvas canvas;
  DrawIcon(canvas, HitKind::HitMinimize, {0, 0, 8, 8}, 1);
  DrawIcon(canvas, HitKind::HitMaximize, {0, 0, 8, 8}, 1);
  DrawIcon(canvas, HitKind::HitClose, {0, 0, 8, 8}, 1);
  ASSERT_EQ(canvas.calls.size(), 4u);
  EXPECT_NEAR(canvas.calls[0].from.x, 4 - 2.24f, 1e-5);
  EXPECT_EQ(canvas.calls[0].from.y, 4.5f);
  EXPECT_EQ(canvas.calls[1].rect, (RectF{2, 2, 6, 6}));
  EXPECT_EQ(canvas.calls[2].from, (PointF{2, 2}));
  EXPECT_EQ(canvas.calls[2].to, (PointF{6, 6}));
}

TEST(UiDrawIcon, KindsWithoutAGlyphDrawNothing) {
  for (HitKind kind : {HitKind::None, HitKind::HitAddress, HitKind::HitTab, HitKind::HitTabClose,
                       HitKind::HitFolder, HitKind::HitSpace, HitKind::HitSplitGutter}) {
    RecordingCanvas canvas;
    DrawIcon(canvas, kind, {0, 0, 28, 28}, 1);
    EXPECT_TRUE(canvas.calls.empty()) << static_cast<int>(kind);
  }
}

}  // namespace
}  // namespace zelm
