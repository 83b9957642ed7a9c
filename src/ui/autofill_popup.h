// The browser's own suggestion list under a focused login field: where it
// goes, what its rows say, which row the keyboard has chosen, and how it is
// drawn. It lives outside the page, so nothing in it can be read or
// clicked by page code; only a real click or key reaches it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/theme_palette.h"
#include "ui/vault_dialogs.h"

namespace zelm {

namespace autofill_popup {
inline constexpr int kRowHeight = 30;
inline constexpr int kMinWidth = 220;
inline constexpr int kMaxWidth = 420;
// More logins than this for one site are reached through the manager.
inline constexpr int kMaxRows = 8;
inline constexpr int kGap = 2;  // between the field and the list
inline constexpr float kFontPixels = 13;
// A field narrower than a few characters or lower than a line of text is
// no field anyone types a login into: it gets no list.
inline constexpr int kMinFieldWidth = 24;
inline constexpr int kMinFieldHeight = 12;
// The list never opens this close to the pointer: a click already on its
// way there (a double-click's second half) would land on it.
inline constexpr int kPointerMargin = 8;
}  // namespace autofill_popup

// The keys the list takes while it is shown; every other key goes on to
// the page.
enum class SuggestionKey { Up, Down, Enter, Escape };

// Where the list goes, in window pixels: just under the field (or above
// it when there is no room below), left-aligned with it, as wide as the
// field within kMinWidth..kMaxWidth, kept inside the web view `view`.
// `field` is the field's box in the web view's own pixels, as the page
// script measured it. A list that would come within kPointerMargin of
// `pointer` (window pixels) goes to the other side of the field. Zero width
// when the field is not inside the view, is too small to type in, or both
// sides are under the pointer.
Rect PlaceSuggestions(const Rect& view, const Rect& field, int rowCount, std::optional<Point> pointer = {});

class SuggestionList {
 public:
  enum class Action { Ignored, Moved, Choose, Close };

  // New rows, capped at kMaxRows; nothing is selected.
  void Reset(std::vector<std::u16string> labels);
  const std::vector<std::u16string>& Labels() const { return labels_; }
  int Selected() const { return selected_; }

  // Up and Down move the selection (wrapping, Down from nothing to the
  // first row); Enter chooses the selected row, or only closes the list
  // when none is selected, so Enter never submits a form through it;
  // Escape closes.
  Action OnKey(SuggestionKey key);

  // The row under a point in list coordinates, -1 for none.
  int RowAt(int x, int y, int width) const;
  // The pointer over the list at `at` (list coordinates): the row under it
  // is selected, so Enter takes it; true when the selection changed. Only
  // once the pointer moved over the list: one that rests where the list
  // came up selects nothing, or a key the user meant for the page (Enter)
  // would choose the row a page placed under it.
  bool Hover(Point at, int width);

  void Paint(Canvas& canvas, const ThemePalette& palette, float width) const;

 private:
  std::vector<std::u16string> labels_;
  int selected_ = -1;
  std::optional<Point> firstPointer_;  // where the pointer was first seen over the list
  bool pointerMoved_ = false;
};

}  // namespace zelm
