#include "qt/qpainter_canvas.h"

#include <QFontDatabase>
#include <QPaintDevice>
#include <QPen>
#include <QString>

namespace zelm {

namespace {

QColor ToQColor(Color c) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | c)); }

QRectF ToQRect(const RectF& r) { return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)); }

// A view of the UTF-16 text without copying it.
QString RawString(std::u16string_view text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(text.data()),
                              static_cast<qsizetype>(text.size()));
}

}  // namespace

QPainterCanvas::QPainterCanvas(QPainter& painter)
    : painter_(painter),
      families_{QStringLiteral("Segoe UI"),
                QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()} {
  painter_.setRenderHint(QPainter::Antialiasing, true);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
}

const QPainterCanvas::FontEntry& QPainterCanvas::EntryFor(const TextFormat& format) {
  for (const FontEntry& e : fonts_) {
    if (e.format == format) return e;
  }
  QFont font;
  font.setFamilies(families_);
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(static_cast<QFont::Weight>(format.weight));
  // Point size chosen so that the device's resolution turns it into exactly
  // the format's pixel size, fractions included.
  const int dpi = painter_.device() ? painter_.device()->logicalDpiY() : 96;
  font.setPointSizeF(format.size * 72.0 / (dpi > 0 ? dpi : 96));
  fonts_.push_back({format, font, QFontMetricsF(font, painter_.device())});
  return fonts_.back();
}

const QFont& QPainterCanvas::FontFor(const TextFormat& format) { return EntryFor(format).font; }

void QPainterCanvas::Fill(Color color) {
  painter_.setPen(Qt::NoPen);
  painter_.setBrush(ToQColor(color));
}

void QPainterCanvas::Stroke(Color color, float width) {
  painter_.setPen(QPen(ToQColor(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
  painter_.setBrush(Qt::NoBrush);
}

void QPainterCanvas::Clear(Color color) {
  if (QPaintDevice* device = painter_.device()) {
    painter_.fillRect(QRect(0, 0, device->width(), device->height()), ToQColor(color));
  }
}

void QPainterCanvas::FillRect(const RectF& rect, Color color) {
  painter_.fillRect(ToQRect(rect), ToQColor(color));
}

void QPainterCanvas::OutlineRect(const RectF& rect, Color color, float stroke) {
  Stroke(color, stroke);
  painter_.drawRect(ToQRect(rect));
}

void QPainterCanvas::FillRoundedRect(const RectF& rect, float radius, Color color) {
  Fill(color);
  painter_.drawRoundedRect(ToQRect(rect), radius, radius);
}

void QPainterCanvas::OutlineRoundedRect(const RectF& rect, float radius, Color color,
                                        float stroke) {
  Stroke(color, stroke);
  painter_.drawRoundedRect(ToQRect(rect), radius, radius);
}

void QPainterCanvas::DrawLine(PointF from, PointF to, Color color, float stroke) {
  Stroke(color, stroke);
  painter_.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void QPainterCanvas::FillEllipse(PointF centre, float radiusX, float radiusY, Color color) {
  Fill(color);
  painter_.drawEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
}

void QPainterCanvas::OutlineEllipse(PointF centre, float radiusX, float radiusY, Color color,
                                    float stroke) {
  Stroke(color, stroke);
  painter_.drawEllipse(QPointF(centre.x, centre.y), radiusX, radiusY);
}

void QPainterCanvas::PushClip(const RectF& rect) {
  painter_.save();
  painter_.setClipRect(QRectF(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
}

void QPainterCanvas::PopClip() { painter_.restore(); }

float QPainterCanvas::MeasureText(std::u16string_view text, const TextFormat& format) {
  return static_cast<float>(EntryFor(format).metrics.horizontalAdvance(RawString(text)));
}

void QPainterCanvas::DrawTextLine(std::u16string_view text, const TextFormat& format,
                                  const RectF& box, Color color) {
  if (box.right <= box.left || box.bottom <= box.top || text.empty()) return;
  painter_.setFont(EntryFor(format).font);
  painter_.setPen(ToQColor(color));
  const int align = format.align == TextAlign::Center ? Qt::AlignHCenter : Qt::AlignLeft;
  // Without Qt::TextDontClip the text is clipped to the box.
  painter_.drawText(ToQRect(box), align | Qt::AlignVCenter | Qt::TextSingleLine, RawString(text));
}

}  // namespace zelm
