#include "ui/canvas.h"

#include "base/utf.h"

namespace zelm {

namespace {

constexpr char16_t kEllipsis = u'\u2026';

}  // namespace

std::u16string TrimWithEllipsis(std::u16string_view text, const TextFormat& format,
                                float maxWidth, Canvas& measurer) {
  if (measurer.MeasureText(text, format) <= maxWidth) return std::u16string(text);
  // Binary search for the longest prefix that fits with the ellipsis; widths
  // grow with the prefix length, so one measurement per step is enough.
  std::size_t lo = 0, hi = text.size();
  std::u16string candidate;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    candidate.assign(text.substr(0, mid));
    candidate.push_back(kEllipsis);
    if (measurer.MeasureText(candidate, format) <= maxWidth) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  if (lo > 0 && IsHighSurrogate(text[lo - 1])) --lo;
  std::u16string result(text.substr(0, lo));
  result.push_back(kEllipsis);
  return result;
}

std::vector<std::u16string> WrapText(std::u16string_view text, const TextFormat& format, float maxWidth,
                                     std::size_t maxLines, Canvas& measurer) {
  std::vector<std::u16string> lines;
  while (!text.empty() && lines.size() + 1 < maxLines && measurer.MeasureText(text, format) > maxWidth) {
    // The last space before which the line still fits.
    std::size_t cut = std::u16string_view::npos;
    for (std::size_t at = text.find(u' '); at != std::u16string_view::npos; at = text.find(u' ', at + 1)) {
      if (measurer.MeasureText(text.substr(0, at), format) > maxWidth) break;
      cut = at;
    }
    if (cut == std::u16string_view::npos || cut == 0) break;
    lines.emplace_back(text.substr(0, cut));
    text = text.substr(cut + 1);
  }
  if (!text.empty()) lines.emplace_back(text);
  return lines;
}

void Canvas::DrawText(std::u16string_view text, const TextFormat& format, const RectF& box,
                      Color color) {
  if (!format.trimmed) {
    DrawTextLine(text, format, box, color);
    return;
  }
  DrawTextLine(TrimWithEllipsis(text, format, box.Width(), *this), format, box, color);
}

}  // namespace zelm
