#include "ui/settings_popup_paint.h"

#include <span>
#include <string>
#include <vector>

#include "ui/chrome_texts.h"
#include "ui/text_formats.h"

namespace zelm {

namespace {

void Divider(PopupPainter& p, float y) {
  p.canvas.DrawLine({20, y}, {p.w - 20, y}, p.palette.border, 1);
}

void RowLabel(PopupPainter& p, std::u16string_view label, float right) {
  p.canvas.DrawText(label, popupLabelFormat, {22, p.y, right, p.y + 28}, p.palette.text);
}

// A label with two pills at the right edge.
void PairRow(PopupPainter& p, std::u16string_view label, float labelRight,
             std::u16string_view first, std::int32_t firstId, bool firstSelected,
             std::u16string_view second, std::int32_t secondId, bool secondSelected) {
  RowLabel(p, label, labelRight);
  DrawPill(p, {p.w - 184, p.y, p.w - 106, p.y + 28}, first, firstId, firstSelected);
  DrawPill(p, {p.w - 100, p.y, p.w - 22, p.y + 28}, second, secondId, secondSelected);
  p.y += 38;
}

}  // namespace

void DrawSectionHeader(PopupPainter& p, std::u16string_view text) {
  p.canvas.DrawText(text, popupSectionFormat, {22, p.y, p.w - 22, p.y + 18}, p.palette.mutedText);
  p.y += 22;
}

void DrawToggleRow(PopupPainter& p, std::u16string_view label, std::u16string_view note,
                   bool value, std::int32_t id) {
  const std::u16string_view notes[] = {note};
  DrawToggleRow(p, label, note.empty() ? std::span<const std::u16string_view>() : notes, value, id);
}

void DrawToggleRow(PopupPainter& p, std::u16string_view label, std::span<const std::u16string_view> notes, bool value,
                   std::int32_t id) {
  p.canvas.DrawText(label, popupLabelFormat, {22, p.y, p.w - 110, p.y + 20}, p.palette.text);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    const float top = p.y + 18 + kPopupNoteLineHeight * static_cast<float>(i);
    const RectF box{22, top, p.w - 110, top + 16};
    p.canvas.DrawText(notes[i], popupRowNoteFormat, box, p.palette.mutedText);
    p.controls.push_back({box, HitKind::None, 0, std::u16string(notes[i])});
  }
  DrawPill(p, {p.w - 96, p.y + 3, p.w - 22, p.y + 29}, value ? texts::kOn : texts::kOff, id, value);
  const std::size_t extra = notes.size() > 1 ? notes.size() - 1 : 0;
  p.y += notes.empty() ? 34 : 42 + kPopupNoteLineHeight * static_cast<float>(extra);
}

void DrawPill(PopupPainter& p, const RectF& box, std::u16string_view label, std::int32_t id,
              bool selected) {
  const int index = static_cast<int>(p.controls.size());
  p.controls.push_back(
      {box, HitKind::HitSettingsControl, static_cast<std::uint64_t>(id), std::u16string(texts::PopupControlTip(id))});
  const ThemePalette& c = p.palette;
  const Color fill = selected ? c.accentSoft : index == p.hoverIndex ? c.hoverFill : c.controlFill;
  p.canvas.FillRoundedRect(box, 7, fill);
  if (selected) p.canvas.OutlineRoundedRect(box, 7, c.accent, 1);
  p.canvas.DrawText(label, popupPillFormat, box, selected ? c.accent : c.text);
}

void PaintSettingsPopup(SettingsPopup& popup, Canvas& canvas, float w, float h) {
  popup.controls.clear();
  const ThemePalette& c = popup.palette;
  const AppSettings& s = popup.settings;
  PopupPainter p{canvas, c, w, h, 64, popup.controls, popup.hoverIndex};

  canvas.Clear(c.panelBackground);
  canvas.OutlineRect({0.5f, 0.5f, w - 0.5f, h - 0.5f}, c.border, 1);
  canvas.DrawText(texts::kSettingsTitle, popupTitleFormat, {22, 16, w - 60, 44}, c.text);
  DrawPill(p, {w - 42, 16, w - 16, 42}, texts::kSettingsClose, kPopupClose, false);
  Divider(p, 52);

  DrawSectionHeader(p, texts::kAppearanceSection);
  PairRow(p, texts::kTheme, 160, texts::kLightTheme, kPopupThemeLight, s.theme == Theme::Light, texts::kDarkTheme,
          kPopupThemeDark, s.theme == Theme::Dark);
  RowLabel(p, texts::kBarPosition, 160);
  const float m = w - 264;
  for (std::int32_t i = 0; i < 4; ++i) {
    const float left = m + 62.0f * static_cast<float>(i);
    DrawPill(p, {left, p.y, left + 56, p.y + 28}, texts::kBarPositions[i], kPopupPositionLeft + i,
             static_cast<std::int32_t>(s.tabBarPosition) == i);
  }
  p.y += 38;
  DrawToggleRow(p, texts::kAutoHide, texts::kAutoHideNote, !s.sidebarVisible, kPopupAutoHide);

  Divider(p, p.y + 2);
  p.y += 14;
  DrawSectionHeader(p, texts::kPerformanceSection);
  // Its engine switches let sites share renderer processes: said under its note.
  const std::u16string_view ultraLightNotes[] = {texts::kUltraLightNote, texts::kUltraLightIsolationNote};
  DrawToggleRow(p, texts::kUltraLight, ultraLightNotes, s.ultraLightMode, kPopupUltraLight);
  // Once the filter lists are known, the row says which are in use, how
  // old each is and why an update failed.
  std::vector<std::u16string_view> listNotes(popup.adblockLists.begin(), popup.adblockLists.end());
  if (listNotes.empty()) listNotes.push_back(texts::kAdblockNote);
  DrawToggleRow(p, texts::kAdblock, listNotes, s.adblockEnabled, kPopupAdblock);
  PairRow(p, texts::kSleepDelays, 240, texts::Minutes(s.lightSleepSeconds / 60), kPopupLightSleepDelay, false,
          texts::Minutes(s.unloadSeconds / 60), kPopupUnloadDelay, false);
  DrawToggleRow(p, texts::kPinsLightSleep, u"", s.pinsAllowLightSleep, kPopupPinsLightSleep);
  DrawToggleRow(p, texts::kPinsUnload, u"", s.pinsAllowUnload, kPopupPinsUnload);
  DrawToggleRow(p, texts::kHiddenPageBudget, texts::HiddenPageBudgetNote(s.hiddenPageBudget), s.hiddenPageBudgetEnabled,
                kPopupHiddenPageBudget);

  Divider(p, p.y + 2);
  p.y += 14;
  DrawSectionHeader(p, texts::kSessionSection);
  DrawToggleRow(p, texts::kPersistLooseTabs, u"", s.persistTabsOutsideFolders, kPopupPersistLoose);

  Divider(p, h - 42);
  canvas.DrawText(FormatStatsLine(popup.stats), popupNoteFormat, {22, h - 36, w - 22, h - 10},
                  c.mutedText);
}

}  // namespace zelm
