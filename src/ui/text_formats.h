// The text formats of the chrome. The main window's formats trim overflowing
// text with an ellipsis; the settings popup's formats only clip.
#pragma once

#include "ui/canvas.h"

namespace zelm {

inline constexpr TextFormat bodyFormat{13.0f, 400, TextAlign::Leading, true};
inline constexpr TextFormat smallFormat{11.5f, 400, TextAlign::Leading, true};
inline constexpr TextFormat bodyBoldCenteredFormat{13.0f, 600, TextAlign::Center, true};
inline constexpr TextFormat smallCenteredFormat{11.5f, 400, TextAlign::Center, true};

inline constexpr TextFormat popupTitleFormat{16.0f, 600, TextAlign::Leading, false};
inline constexpr TextFormat popupSectionFormat{11.0f, 600, TextAlign::Leading, false};
inline constexpr TextFormat popupLabelFormat{13.0f, 400, TextAlign::Leading, false};
inline constexpr TextFormat popupNoteFormat{11.5f, 400, TextAlign::Leading, false};
// A row's note: ended with an ellipsis when longer than its row, its whole
// text in the row's tooltip.
inline constexpr TextFormat popupRowNoteFormat{11.5f, 400, TextAlign::Leading, true};
inline constexpr TextFormat popupPillFormat{12.0f, 600, TextAlign::Center, false};

}  // namespace zelm
