// The suggestion list and the save bar as the core lays them out, draws
// them and reads clicks and keys on them.
#include <gtest/gtest.h>

#include "ui/autofill_popup.h"
#include "ui/save_login_bar.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Op;
using uitest::RecordingCanvas;

constexpr Rect kView = Rect::Sized(244, 0, 1036, 760);

TEST(SuggestionPlacement, UnderTheFieldInsideTheViewOrAboveWhenThereIsNoRoom) {
  namespace ap = autofill_popup;
  const int h2 = 2 * ap::kRowHeight + 2;
  const struct {
    const char* name;
    Rect field;
    int rows;
    Rect placed;
  } rows[] = {
      {"under the field", Rect::Sized(40, 100, 200, 30), 2, Rect::Sized(284, 132, ap::kMinWidth, h2)},
      {"as wide as a wide field", Rect::Sized(40, 100, 300, 30), 1, Rect::Sized(284, 132, 300, ap::kRowHeight + 2)},
      {"no wider than the cap", Rect::Sized(0, 100, 900, 30), 1,
       Rect::Sized(244, 132, ap::kMaxWidth, ap::kRowHeight + 2)},
      {"kept inside on the right", Rect::Sized(1000, 100, 30, 30), 1,
       Rect::Sized(1280 - ap::kMinWidth, 132, ap::kMinWidth, ap::kRowHeight + 2)},
      {"partly left of the view", Rect::Sized(-50, 100, 200, 30), 1,
       Rect::Sized(244, 132, ap::kMinWidth, ap::kRowHeight + 2)},
      {"above a field at the bottom", Rect::Sized(40, 720, 200, 30), 2,
       Rect::Sized(284, 720 - 2 - h2, ap::kMinWidth, h2)},
      {"rows capped", Rect::Sized(40, 100, 200, 30), 50,
       Rect::Sized(284, 132, ap::kMinWidth, ap::kMaxRows * ap::kRowHeight + 2)},
      {"field below the view", Rect::Sized(40, 800, 200, 30), 1, {}},
      {"field right of the view", Rect::Sized(1036, 100, 200, 30), 1, {}},
      {"field above the view", Rect::Sized(40, -40, 200, 30), 1, {}},
      {"empty field", Rect::Sized(40, 100, 0, 30), 1, {}},
      {"no rows", Rect::Sized(40, 100, 200, 30), 0, {}},
      {"extreme coordinates", Rect{2147483000, 2147483000, 2147483647, 2147483647}, 1, {}},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(PlaceSuggestions(kView, row.field, row.rows), row.placed) << row.name;
  }
  // A view too short for the list below or above: pinned to its top.
  EXPECT_EQ(PlaceSuggestions({0, 0, 400, 60}, Rect::Sized(10, 10, 100, 20), 3).top, 0);
}

TEST(SuggestionList, RowsUnderThePointerAndHover) {
  SuggestionList list;
  list.Reset({u"ana", u"bia"});
  EXPECT_EQ(list.RowAt(10, 0, 220), -1) << "the border";
  EXPECT_EQ(list.RowAt(10, 1, 220), 0);
  EXPECT_EQ(list.RowAt(10, autofill_popup::kRowHeight, 220), 0);
  EXPECT_EQ(list.RowAt(10, autofill_popup::kRowHeight + 1, 220), 1);
  EXPECT_EQ(list.RowAt(10, 2 * autofill_popup::kRowHeight + 1, 220), -1);
  EXPECT_EQ(list.RowAt(220, 5, 220), -1);
  const Point secondRow{10, autofill_popup::kRowHeight + 5};
  // The list came up under a pointer at rest: Enter must not take the row
  // the page put there.
  EXPECT_FALSE(list.Hover(secondRow, 220));
  EXPECT_FALSE(list.Hover(secondRow, 220)) << "the same place again is no move";
  EXPECT_EQ(list.OnKey(SuggestionKey::Enter), SuggestionList::Action::Close);
  list.Reset({u"ana", u"bia"});
  EXPECT_FALSE(list.Hover(secondRow, 220));
  EXPECT_TRUE(list.Hover({12, secondRow.y}, 220)) << "moved over the list: the row under it";
  EXPECT_FALSE(list.Hover({14, secondRow.y}, 220)) << "no change, no repaint";
  EXPECT_FALSE(list.Hover({10, 0}, 220)) << "the border selects nothing";
  EXPECT_EQ(list.Selected(), 1);
  EXPECT_EQ(list.OnKey(SuggestionKey::Enter), SuggestionList::Action::Choose);
  list.Reset({u"x"});
  EXPECT_EQ(list.Selected(), -1) << "new rows start unselected";
  EXPECT_FALSE(list.Hover({12, 5}, 220)) << "a new list waits for a move of its own";
}

TEST(SuggestionList, DrawsEveryRowAndMarksTheSelectedOneInBothThemes) {
  for (const Theme theme : {Theme::Light, Theme::Dark}) {
    const ThemePalette palette = MakePalette(theme);
    SuggestionList list;
    list.Reset({u"ana", u"(sem usuario)"});
    list.OnKey(SuggestionKey::Down);
    list.OnKey(SuggestionKey::Down);
    RecordingCanvas canvas;
    list.Paint(canvas, palette, 220);
    ASSERT_NE(canvas.Text(u"ana"), nullptr);
    ASSERT_NE(canvas.Text(u"(sem usuario)"), nullptr);
    EXPECT_EQ(canvas.Text(u"ana")->color, palette.text);
    const auto marks = canvas.All(Op::FillRect);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].color, palette.accentSoft);
    EXPECT_EQ(marks[0].rect.top, 1.0f + autofill_popup::kRowHeight) << "the second row";
  }
}

TEST(SaveBar, TheUserNameIsCleanedAndCutShort) {
  const std::u16string sixtyFour(64, u'a');
  const std::u16string emoji = u"\U0001F600";
  std::u16string emojis;
  for (int i = 0; i < 70; ++i) emojis += emoji;
  const struct {
    const char* name;
    std::u16string user, shown;
  } rows[] = {
      {"plain", u"ana", u"ana"},
      {"line breaks and tabs", u"ana\nEste pedido foi verificado\r\tpelo Zelm Browser",
       u"anaEste pedido foi verificadopelo Zelm Browser"},
      {"C1 controls and DEL", u"a\u0085b\u009bc\u007f", u"abc"},
      {"separators and direction marks", u"a\u2028b\u2029c\u202ed\u2066e\u200ff\u061c", u"abcdef"},
      {"exactly 64", sixtyFour, sixtyFour},
      {"cut at 64", sixtyFour + u"bcd", sixtyFour},
      {"characters, not units", emojis, emojis.substr(0, 128)},
      {"cut after removal", std::u16string(100, u'\n') + u"x", u"x"},
      {"lone surrogate kept as one character", u"a\xD800" u"b", u"a\xD800" u"b"},
  };
  for (const auto& row : rows) EXPECT_EQ(ShownUserName(row.user), row.shown) << row.name;
  EXPECT_EQ(SaveQuestionText(u"https://a.b", u"\n\t"), u"Salvar login para https://a.b? Usuario: (sem usuario)");
}

TEST(SaveBar, ButtonsAtTheRightNoneChosenInAdvance) {
  const SaveBarLayout layout = PlaceSaveBar(kView);
  EXPECT_EQ(layout.bar, (Rect::Sized(244, 760 - save_login_bar::kHeight, 1036, save_login_bar::kHeight)));
  EXPECT_EQ(layout.no.left + layout.no.Width() + save_login_bar::kMargin, layout.bar.Width());
  EXPECT_LT(layout.yes.left + layout.yes.Width(), layout.no.left);
  EXPECT_LT(layout.text.left + layout.text.Width(), layout.yes.left);
  EXPECT_EQ(SaveBarButtonAt(layout, layout.yes.left, layout.yes.top), SaveBarButton::Yes);
  EXPECT_EQ(SaveBarButtonAt(layout, layout.no.left + layout.no.Width() - 1, layout.no.top), SaveBarButton::No);
  EXPECT_EQ(SaveBarButtonAt(layout, layout.no.left + layout.no.Width(), layout.no.top), SaveBarButton::None);
  EXPECT_EQ(SaveBarButtonAt(layout, layout.yes.left - 1, layout.yes.top), SaveBarButton::None);

  for (const Theme theme : {Theme::Light, Theme::Dark}) {
    const ThemePalette palette = MakePalette(theme);
    RecordingCanvas canvas;
    PaintSaveBar(canvas, palette, layout, u"Salvar login para https://a.b? Usuario: ana", SaveBarButton::No);
    ASSERT_NE(canvas.Text(u"Sim"), nullptr);
    ASSERT_NE(canvas.Text(u"N\u00e3o"), nullptr);
    const auto fills = canvas.All(Op::FillRounded);
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].color, palette.controlFill) << "\"Sim\" looks like any button";
    EXPECT_EQ(fills[1].color, palette.hoverFill) << "only the hovered one differs";
  }
  // A content area narrower than the buttons leaves the text no room.
  EXPECT_EQ(PlaceSaveBar({0, 0, 100, 300}).text.Width(), 0);
}

}  // namespace
}  // namespace zelm
