// The drawing surface of the chrome. Every paint draws from scratch through
// this interface; the front end implements it with its own painter and the
// tests with a recorder. Coordinates are pixels, colours 0xRRGGBB (opaque).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"

namespace zelm {

using Color = std::uint32_t;

enum class TextAlign : std::int32_t { Leading, Center };

// How a run of text is set: family is always the chrome's sans-serif face.
// Text is vertically centred in its box, never wrapped, and clipped to the
// box; a trimmed format cuts overflowing text at a character and ends it
// with an ellipsis.
struct TextFormat {
  float size = 13;  // pixels
  std::int32_t weight = 400;
  TextAlign align = TextAlign::Leading;
  bool trimmed = false;
  bool operator==(const TextFormat&) const = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual void Clear(Color color) = 0;
  virtual void FillRect(const RectF& rect, Color color) = 0;
  virtual void OutlineRect(const RectF& rect, Color color, float stroke) = 0;
  virtual void FillRoundedRect(const RectF& rect, float radius, Color color) = 0;
  virtual void OutlineRoundedRect(const RectF& rect, float radius, Color color, float stroke) = 0;
  virtual void DrawLine(PointF from, PointF to, Color color, float stroke) = 0;
  virtual void FillEllipse(PointF centre, float radiusX, float radiusY, Color color) = 0;
  virtual void OutlineEllipse(PointF centre, float radiusX, float radiusY, Color color,
                              float stroke) = 0;
  // Drawing until the matching PopClip only marks pixels inside the
  // rectangle (intersected with any clip already pushed).
  virtual void PushClip(const RectF& rect) = 0;
  virtual void PopClip() = 0;
  // Advance width of the text set in the format, in pixels.
  virtual float MeasureText(std::u16string_view text, const TextFormat& format) = 0;

  // Draws one line of text in the box, trimmed first when the format asks.
  void DrawText(std::u16string_view text, const TextFormat& format, const RectF& box,
                Color color);

 protected:
  // Draws text that needs no further trimming: aligned as the format says,
  // vertically centred, clipped to the box.
  virtual void DrawTextLine(std::u16string_view text, const TextFormat& format,
                            const RectF& box, Color color) = 0;
};

// The longest prefix of the text that, followed by an ellipsis, is no wider
// than maxWidth; the text itself when it fits. A surrogate pair is never
// split. When not even the ellipsis fits, the result is the ellipsis alone.
std::u16string TrimWithEllipsis(std::u16string_view text, const TextFormat& format,
                                float maxWidth, Canvas& measurer);

// The text broken at spaces into lines no wider than maxWidth, at most
// `maxLines` of them; what is left over goes into the last line, which the
// trimmed format then ends with an ellipsis.
std::vector<std::u16string> WrapText(std::u16string_view text, const TextFormat& format, float maxWidth,
                                     std::size_t maxLines, Canvas& measurer);

}  // namespace zelm
