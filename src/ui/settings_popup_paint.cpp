#include "ui/settings_popup_paint.h"

#include <string>

#include "ui/text_formats.h"

namespace zelm {

namespace {

std::u16string Minutes(std::int32_t seconds) {
  std::u16string text;
  for (char c : std::to_string(seconds / 60)) text.push_back(static_cast<char16_t>(c));
  return text + u" min";
}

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
  p.canvas.DrawText(label, popupLabelFormat, {22, p.y, p.w - 110, p.y + 20}, p.palette.text);
  if (!note.empty()) {
    p.canvas.DrawText(note, popupNoteFormat, {22, p.y + 18, p.w - 110, p.y + 34},
                      p.palette.mutedText);
  }
  DrawPill(p, {p.w - 96, p.y + 3, p.w - 22, p.y + 29}, value ? u"ON" : u"OFF", id, value);
  p.y += note.empty() ? 34 : 42;
}

void DrawPill(PopupPainter& p, const RectF& box, std::u16string_view label, std::int32_t id,
              bool selected) {
  const int index = static_cast<int>(p.controls.size());
  p.controls.push_back({box, id});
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
  canvas.DrawText(u"Configura\u00E7\u00F5es", popupTitleFormat, {22, 16, w - 60, 44}, c.text);
  DrawPill(p, {w - 42, 16, w - 16, 42}, u"x", kPopupClose, false);
  Divider(p, 52);

  DrawSectionHeader(p, u"APAR\u00CANCIA");
  PairRow(p, u"Tema", 160, u"Claro", kPopupThemeLight, s.theme == Theme::Light, u"Escuro",
          kPopupThemeDark, s.theme == Theme::Dark);
  RowLabel(p, u"Posi\u00E7\u00E3o da barra", 160);
  const float m = w - 264;
  const std::u16string_view positions[] = {u"Esq", u"Dir", u"Cima", u"Baixo"};
  for (std::int32_t i = 0; i < 4; ++i) {
    const float left = m + 62.0f * static_cast<float>(i);
    DrawPill(p, {left, p.y, left + 56, p.y + 28}, positions[i], kPopupPositionLeft + i,
             static_cast<std::int32_t>(s.tabBarPosition) == i);
  }
  p.y += 38;
  DrawToggleRow(p, u"Auto-ocultar sidebar", u"Aparece automaticamente ao encostar o mouse na borda",
                !s.sidebarVisible, kPopupAutoHide);

  Divider(p, p.y + 2);
  p.y += 14;
  DrawSectionHeader(p, u"DESEMPENHO & MEM\u00D3RIA");
  DrawToggleRow(p, u"Modo Ultraleve", u"Otimiza sites pesados (ex. YouTube) mantendo a URL original",
                s.ultraLightMode, kPopupUltraLight);
  // Once the filter lists are known, the row says which are in use.
  DrawToggleRow(p, u"Adblocker padr\u00E3o",
                popup.adblockLists.empty() ? u"Bloqueia an\u00FAncios e rastreadores nativamente no WebView2"
                                                 : std::u16string_view(popup.adblockLists),
                s.adblockEnabled, kPopupAdblock);
  PairRow(p, u"Sleep leve / Descarregar", 240, Minutes(s.lightSleepSeconds), kPopupLightSleepDelay,
          false, Minutes(s.unloadSeconds), kPopupUnloadDelay, false);
  DrawToggleRow(p, u"Pins entram em sleep leve", u"", s.pinsAllowLightSleep, kPopupPinsLightSleep);
  DrawToggleRow(p, u"Pins descarregam ap\u00F3s inatividade", u"", s.pinsAllowUnload,
                kPopupPinsUnload);

  Divider(p, p.y + 2);
  p.y += 14;
  DrawSectionHeader(p, u"SESS\u00C3O");
  DrawToggleRow(p, u"Persistir abas fora de folders", u"", s.persistTabsOutsideFolders,
                kPopupPersistLoose);

  Divider(p, h - 42);
  canvas.DrawText(FormatStatsLine(popup.stats), popupNoteFormat, {22, h - 36, w - 22, h - 10},
                  c.mutedText);
}

}  // namespace zelm
