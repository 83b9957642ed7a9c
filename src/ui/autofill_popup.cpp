#include "ui/autofill_popup.h"

#include <algorithm>
#include <vector>

namespace zelm {

Rect PlaceSuggestions(const Rect& view, const Rect& field, int rowCount, std::optional<Point> pointer) {
  namespace ap = autofill_popup;
  const std::int64_t rows = std::clamp(rowCount, 0, ap::kMaxRows);
  // 64-bit: the field box comes from the page and may be anything.
  const std::int64_t fieldWidth = std::int64_t{field.right} - field.left;
  const std::int64_t fieldHeight = std::int64_t{field.bottom} - field.top;
  const std::int64_t fieldLeft = std::int64_t{view.left} + field.left;
  const std::int64_t fieldTop = std::int64_t{view.top} + field.top;
  const std::int64_t fieldBottom = fieldTop + fieldHeight;
  const std::int64_t viewRight = view.right;
  const std::int64_t viewBottom = view.bottom;
  if (rows == 0 || fieldWidth < ap::kMinFieldWidth || fieldHeight < ap::kMinFieldHeight || fieldBottom <= view.top ||
      fieldTop >= viewBottom || fieldLeft >= viewRight || fieldLeft + fieldWidth <= view.left) {
    return {};
  }
  const std::int64_t width =
      std::min<std::int64_t>(std::clamp<std::int64_t>(fieldWidth, ap::kMinWidth, ap::kMaxWidth), view.Width());
  const std::int64_t height = rows * ap::kRowHeight + 2;
  const std::int64_t left = std::clamp<std::int64_t>(fieldLeft, view.left, viewRight - width);
  const std::int64_t below = fieldBottom + ap::kGap;
  const std::int64_t above = fieldTop - ap::kGap - height;
  // Under the field, else above it, else (a view too short for either)
  // pinned inside the view.
  std::vector<std::int64_t> tops;
  if (below + height <= viewBottom) tops.push_back(below);
  if (above >= view.top) tops.push_back(above);
  if (tops.empty()) {
    tops.push_back(std::clamp<std::int64_t>(below, view.top, std::max<std::int64_t>(view.top, viewBottom - height)));
  }
  for (const std::int64_t top : tops) {
    const Rect box =
        Rect::Sized(static_cast<int>(left), static_cast<int>(top), static_cast<int>(width), static_cast<int>(height));
    const int m = ap::kPointerMargin;
    if (!pointer || !Rect{box.left - m, box.top - m, box.right + m, box.bottom + m}.Contains(pointer->x, pointer->y)) {
      return box;
    }
  }
  return {};
}

void SuggestionList::Reset(std::vector<std::u16string> labels) {
  if (labels.size() > static_cast<std::size_t>(autofill_popup::kMaxRows)) {
    labels.resize(autofill_popup::kMaxRows);
  }
  labels_ = std::move(labels);
  selected_ = -1;
  firstPointer_.reset();
  pointerMoved_ = false;
}

SuggestionList::Action SuggestionList::OnKey(SuggestionKey key) {
  const int count = static_cast<int>(labels_.size());
  switch (key) {
    case SuggestionKey::Down:
      if (count == 0) return Action::Ignored;
      selected_ = (selected_ + 1) % count;
      return Action::Moved;
    case SuggestionKey::Up:
      if (count == 0) return Action::Ignored;
      selected_ = selected_ <= 0 ? count - 1 : selected_ - 1;
      return Action::Moved;
    case SuggestionKey::Enter: return selected_ >= 0 ? Action::Choose : Action::Close;
    case SuggestionKey::Escape: return Action::Close;
  }
  return Action::Ignored;
}

int SuggestionList::RowAt(int x, int y, int width) const {
  if (x < 0 || x >= width || y < 1) return -1;
  const int row = (y - 1) / autofill_popup::kRowHeight;
  return row < static_cast<int>(labels_.size()) ? row : -1;
}

bool SuggestionList::Hover(Point at, int width) {
  if (!pointerMoved_) {
    if (!firstPointer_) firstPointer_ = at;
    if (*firstPointer_ == at) return false;
    pointerMoved_ = true;
  }
  const int row = RowAt(at.x, at.y, width);
  if (row < 0 || row == selected_) return false;
  selected_ = row;
  return true;
}

void SuggestionList::Paint(Canvas& canvas, const ThemePalette& palette, float width) const {
  namespace ap = autofill_popup;
  const float height = static_cast<float>(labels_.size() * ap::kRowHeight + 2);
  canvas.Clear(palette.raisedFill);
  canvas.OutlineRect({0.5f, 0.5f, width - 0.5f, height - 0.5f}, palette.border, 1);
  const TextFormat format{.size = ap::kFontPixels, .trimmed = true};
  for (std::size_t i = 0; i < labels_.size(); ++i) {
    const float top = 1.0f + static_cast<float>(i * ap::kRowHeight);
    const RectF row{1, top, width - 1, top + ap::kRowHeight};
    if (static_cast<int>(i) == selected_) canvas.FillRect(row, palette.accentSoft);
    canvas.DrawText(labels_[i], format, {row.left + 12, row.top, row.right - 12, row.bottom}, palette.text);
  }
}

}  // namespace zelm
