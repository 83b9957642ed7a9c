// A canvas that records every call, with a deterministic text measurer
// (each UTF-16 unit is half the format's size wide), and a harness that
// paints the main window into it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/main_window_paint.h"
#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm::uitest {

enum class Op { Clear, FillRect, OutlineRect, FillRounded, OutlineRounded, Line, FillEllipse,
                 OutlineEllipse, Text, PushClip, PopClip };

struct Call {
  Op op = Op::Clear;
  RectF rect;  // shapes and the text box
  PointF from, to;  // lines; ellipse centre in from
  float radius = 0, radiusY = 0, stroke = 0;
  Color color = 0;
  std::u16string text;  // as drawn, after trimming
  TextFormat format;
};

class RecordingCanvas : public Canvas {
 public:
  std::vector<Call> calls;

  void Clear(Color c) override { Add(Op::Clear, {}, c); }
  void FillRect(const RectF& r, Color c) override { Add(Op::FillRect, r, c); }
  void OutlineRect(const RectF& r, Color c, float s) override {
    Add(Op::OutlineRect, r, c).stroke = s;
  }
  void FillRoundedRect(const RectF& r, float radius, Color c) override {
    Add(Op::FillRounded, r, c).radius = radius;
  }
  void OutlineRoundedRect(const RectF& r, float radius, Color c, float s) override {
    Call& call = Add(Op::OutlineRounded, r, c);
    call.radius = radius;
    call.stroke = s;
  }
  void DrawLine(PointF a, PointF b, Color c, float s) override {
    Call& call = Add(Op::Line, {}, c);
    call.from = a;
    call.to = b;
    call.stroke = s;
  }
  void FillEllipse(PointF centre, float rx, float ry, Color c) override {
    Call& call = Add(Op::FillEllipse, {}, c);
    call.from = centre;
    call.radius = rx;
    call.radiusY = ry;
  }
  void OutlineEllipse(PointF centre, float rx, float ry, Color c, float s) override {
    Call& call = Add(Op::OutlineEllipse, {}, c);
    call.from = centre;
    call.radius = rx;
    call.radiusY = ry;
    call.stroke = s;
  }
  void PushClip(const RectF& r) override { Add(Op::PushClip, r, 0); }
  void PopClip() override { Add(Op::PopClip, {}, 0); }
  float MeasureText(std::u16string_view text, const TextFormat& f) override {
    return static_cast<float>(text.size()) * f.size * 0.5f;
  }

  // The first text drawn with exactly this content, or null.
  const Call* Text(std::u16string_view text) const {
    for (const Call& c : calls)
      if (c.op == Op::Text && c.text == text) return &c;
    return nullptr;
  }
  // Every call of one kind, in order.
  std::vector<Call> All(Op op) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op == op) out.push_back(c);
    return out;
  }
  // Whether any call of this kind satisfies the predicate.
  template <typename Pred>
  bool Any(Op op, Pred pred) const {
    for (const Call& c : calls)
      if (c.op == op && pred(c)) return true;
    return false;
  }
  // The shapes (fills or outlines) drawn exactly on this rectangle, in order.
  std::vector<Call> On(const RectF& r) const {
    std::vector<Call> out;
    for (const Call& c : calls)
      if (c.op != Op::Text && c.op != Op::Line && c.op != Op::PushClip && c.rect == r) out.push_back(c);
    return out;
  }

 protected:
  void DrawTextLine(std::u16string_view text, const TextFormat& f, const RectF& box,
                    Color c) override {
    Call& call = Add(Op::Text, box, c);
    call.text = std::u16string(text);
    call.format = f;
  }

 private:
  Call& Add(Op op, const RectF& rect, Color color) {
    Call& call = calls.emplace_back();
    call.op = op;
    call.rect = rect;
    call.color = color;
    return call;
  }
};

inline RectF Box(const HitRegion& r) { return {r.box.left, r.box.top, r.box.right, r.box.bottom}; }

// The model, settings and input of one main-window paint, and its output.
struct ChromeHarness {
  BrowserState state;
  AppSettings settings;
  ChromeInput input;
  ThemePalette palette = MakePalette(Theme::Light);
  float width = 1280, height = 760;
  bool hostHasWebViews = true;
  RecordingCanvas canvas;
  HitRegions regions;
  ScrollAreas scroll;  // where the paint drew its scrolling lists

  void Paint() {
    canvas.calls.clear();
    PaintMainWindow(canvas, {width, height, state, settings, palette, input, hostHasWebViews},
                    regions, &scroll);
  }
  std::vector<HitRegion> Regions(HitKind kind) const {
    std::vector<HitRegion> out;
    for (const HitRegion& r : regions)
      if (r.kind == kind) out.push_back(r);
    return out;
  }
  // The one region of this kind and id; fails the test when there is not exactly one.
  HitRegion Region(HitKind kind, std::uint64_t id = 0) const {
    std::vector<HitRegion> found;
    for (const HitRegion& r : regions)
      if (r.kind == kind && r.id == id) found.push_back(r);
    EXPECT_EQ(found.size(), 1u) << "kind " << static_cast<int>(kind) << " id " << id;
    return found.empty() ? HitRegion{} : found.front();
  }
  bool Has(HitKind kind, std::uint64_t id) const {
    for (const HitRegion& r : regions)
      if (r.kind == kind && r.id == id) return true;
    return false;
  }
};

}  // namespace zelm::uitest

namespace zelm {
inline void PrintTo(const RectF& r, std::ostream* os) {
  *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace zelm
