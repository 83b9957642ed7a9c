// The chrome's canvas on a QPainter: antialiased shapes with flat, solid
// strokes, and text in "Segoe UI" or, where that face is missing, the
// system's sans-serif family, sized in pixels.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <vector>

#include "ui/canvas.h"

namespace zelm {

class QPainterCanvas final : public Canvas {
 public:
  // The painter must be active on its device for the canvas's lifetime.
  explicit QPainterCanvas(QPainter& painter);

  void Clear(Color color) override;
  void FillRect(const RectF& rect, Color color) override;
  void OutlineRect(const RectF& rect, Color color, float stroke) override;
  void FillRoundedRect(const RectF& rect, float radius, Color color) override;
  void OutlineRoundedRect(const RectF& rect, float radius, Color color, float stroke) override;
  void DrawLine(PointF from, PointF to, Color color, float stroke) override;
  void FillEllipse(PointF centre, float radiusX, float radiusY, Color color) override;
  void OutlineEllipse(PointF centre, float radiusX, float radiusY, Color color,
                      float stroke) override;
  void PushClip(const RectF& rect) override;
  void PopClip() override;
  float MeasureText(std::u16string_view text, const TextFormat& format) override;

  // The font a format is drawn in on this canvas's device.
  const QFont& FontFor(const TextFormat& format);

 protected:
  void DrawTextLine(std::u16string_view text, const TextFormat& format, const RectF& box,
                    Color color) override;

 private:
  struct FontEntry {
    TextFormat format;
    QFont font;
    QFontMetricsF metrics;
  };
  const FontEntry& EntryFor(const TextFormat& format);
  void Fill(Color color);
  void Stroke(Color color, float width);

  QPainter& painter_;
  QStringList families_;
  // One entry per format in use: a handful, so a linear search is fastest.
  std::vector<FontEntry> fonts_;
};

}  // namespace zelm
