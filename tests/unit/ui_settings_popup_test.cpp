// The settings popup without a window: the pill layout at 480 x 613, what
// each control does to the working copy, hover, re-theming, and the
// statistics line.
#include <gtest/gtest.h>

#include <string>

#include "app/popup_stats.h"
#include "ui/chrome_texts.h"
#include "ui/settings_popup.h"
#include "ui/settings_popup_paint.h"
#include "ui/text_formats.h"
#include "ui_recording_canvas.h"

namespace zelm {
namespace {

using uitest::Op;
using uitest::RecordingCanvas;

class UiSettingsPopup : public ::testing::Test {
 protected:
  void Open(const AppSettings& s = {}) {
    OpenSettingsPopup(popup, s, stats, [this](const AppSettings& applied) {
      this->applied.push_back(applied);
    });
    Paint();
  }
  void Paint() {
    canvas.calls.clear();
    PaintSettingsPopup(popup, canvas, 480, 613);
  }
  // Clicks the middle of the control with this id.
  PopupClick Click(std::int32_t id) {
    for (const HitRegion& c : popup.controls) {
      if (c.id == static_cast<std::uint64_t>(id)) {
        const PopupClick result = ClickSettingsPopup(popup, (c.box.left + c.box.right) / 2,
                                                     (c.box.top + c.box.bottom) / 2);
        Paint();
        return result;
      }
    }
    ADD_FAILURE() << "no control " << id;
    return PopupClick::None;
  }
  const HitRegion& Control(std::int32_t id) {
    for (const HitRegion& c : popup.controls)
      if (c.id == static_cast<std::uint64_t>(id)) return c;
    throw std::runtime_error("missing control");
  }

  SettingsPopup popup;
  PopupStats stats{412.34, 530.0, 5, 17};
  RecordingCanvas canvas;
  std::vector<AppSettings> applied;
};

TEST_F(UiSettingsPopup, PillsFallOnTheirRows) {
  Open();
  const struct {
    std::int32_t id;
    RectF box;
  } expected[] = {
      {kPopupClose, {438, 16, 464, 42}},
      {kPopupThemeLight, {296, 86, 374, 114}},
      {kPopupThemeDark, {380, 86, 458, 114}},
      {kPopupPositionLeft, {216, 124, 272, 152}},
      {kPopupPositionRight, {278, 124, 334, 152}},
      {kPopupPositionTop, {340, 124, 396, 152}},
      {kPopupPositionBottom, {402, 124, 458, 152}},
      {kPopupAutoHide, {384, 165, 458, 191}},
      {kPopupUltraLight, {384, 243, 458, 269}},
      {kPopupAdblock, {384, 301, 458, 327}},
      {kPopupLightSleepDelay, {296, 340, 374, 368}},
      {kPopupUnloadDelay, {380, 340, 458, 368}},
      {kPopupPinsLightSleep, {384, 381, 458, 407}},
      {kPopupPinsUnload, {384, 415, 458, 441}},
      {kPopupHiddenPageBudget, {384, 449, 458, 475}},
      {kPopupPersistLoose, {384, 527, 458, 553}},
  };
  HitRegions pills, notes;
  for (const HitRegion& r : popup.controls) (r.kind == HitKind::HitSettingsControl ? pills : notes).push_back(r);
  ASSERT_EQ(pills.size(), std::size(expected));
  for (std::size_t i = 0; i < pills.size(); ++i) {
    EXPECT_EQ(pills[i].id, expected[i].id) << i;
    EXPECT_EQ(pills[i].box, expected[i].box) << "control " << expected[i].id;
    EXPECT_FALSE(pills[i].tooltip.empty()) << "control " << expected[i].id;
  }
  // Each note has a region that only explains it, with its whole text; a
  // click there changes nothing.
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[1].tooltip, texts::kUltraLightNote);
  EXPECT_EQ(notes[2].tooltip, texts::kUltraLightIsolationNote);
  EXPECT_EQ(notes[1].kind, HitKind::None);
  const AppSettings before = popup.settings;
  EXPECT_EQ(ClickSettingsPopup(popup, notes[1].box.left + 5, notes[1].box.top + 5), PopupClick::None);
  EXPECT_TRUE(popup.open);
  EXPECT_EQ(popup.settings.ultraLightMode, before.ultraLightMode);
  // Rows between the pills: section headers, dividers, the statistics line.
  const struct {
    std::u16string text;
    RectF box;
  } texts[] = {
      {u"Configura\u00E7\u00F5es", {22, 16, 420, 44}},
      {u"APAR\u00CANCIA", {22, 64, 458, 82}},
      {u"Posi\u00E7\u00E3o da barra", {22, 124, 160, 152}},
      {u"Aparece automaticamente ao encostar o mouse na borda", {22, 180, 370, 196}},
      {u"DESEMPENHO & MEM\u00D3RIA", {22, 218, 458, 236}},
      {u"Divide processos: menos isolamento entre sites", {22, 274, 370, 290}},
      {u"Sleep leve / Descarregar", {22, 340, 240, 368}},
      {u"Pins descarregam ap\u00F3s inatividade", {22, 412, 370, 432}},
      {u"Limitar abas ocultas ativas", {22, 446, 370, 466}},
      {u"Al\u00E9m de 6, descarta as antigas; voltam como estavam", {22, 464, 370, 480}},
      {u"SESS\u00C3O", {22, 502, 458, 520}},
      {u"RAM: 412.3 MB Priv (WS 530.0 MB)  \u00B7  5 processos  \u00B7  17 bloqueados", {22, 577, 458, 603}},
  };
  for (const auto& t : texts) {
    const auto* call = canvas.Text(t.text);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->rect, t.box);
  }
  EXPECT_EQ(canvas.Text(u"APAR\u00CANCIA")->format, popupSectionFormat);
  for (float y : {52.0f, 206.0f, 490.0f, 571.0f}) {
    EXPECT_TRUE(canvas.Any(Op::Line, [y](const uitest::Call& c) {
      return c.from == PointF{20, y} && c.to == PointF{460, y};
    })) << y;
  }
  EXPECT_EQ(canvas.calls[0].op, Op::Clear);
  EXPECT_EQ(canvas.calls[1].rect, (RectF{0.5f, 0.5f, 479.5f, 612.5f}));
}

TEST_F(UiSettingsPopup, PillLabelsAndSelectionFollowTheWorkingCopy) {
  AppSettings s;
  s.sidebarVisible = false;  // auto-hide on
  s.adblockEnabled = false;
  s.tabBarPosition = TabBarPosition::Top;
  s.lightSleepSeconds = 600;
  s.unloadSeconds = 45;
  s.hiddenPageBudgetEnabled = false;
  s.hiddenPageBudget = 3;
  Open(s);
  const ThemePalette& p = popup.palette;
  auto pill = [&](std::int32_t id) { return canvas.On(Control(id).box); };
  auto label = [&](std::int32_t id) {
    for (const auto& c : canvas.All(Op::Text))
      if (c.rect == Control(id).box) return c;
    return uitest::Call{};
  };
  EXPECT_EQ(label(kPopupAutoHide).text, u"ON");
  EXPECT_EQ(label(kPopupAdblock).text, u"OFF");
  EXPECT_EQ(label(kPopupLightSleepDelay).text, u"10 min");
  EXPECT_EQ(label(kPopupUnloadDelay).text, u"0 min");
  EXPECT_EQ(label(kPopupHiddenPageBudget).text, u"OFF");
  EXPECT_NE(canvas.Text(u"Al\u00E9m de 3, descarta as antigas; voltam como estavam"), nullptr);
  EXPECT_EQ(label(kPopupPositionTop).color, p.accent);
  EXPECT_EQ(label(kPopupPositionLeft).color, p.text);
  EXPECT_EQ(label(kPopupClose).format, popupPillFormat);
  // Selected: soft fill and an accent outline; the rest one flat fill.
  ASSERT_EQ(pill(kPopupPositionTop).size(), 2u);
  EXPECT_EQ(pill(kPopupPositionTop)[0].color, p.accentSoft);
  EXPECT_EQ(pill(kPopupPositionTop)[1].color, p.accent);
  EXPECT_EQ(pill(kPopupPositionTop)[1].radius, 7);
  ASSERT_EQ(pill(kPopupAdblock).size(), 1u);
  EXPECT_EQ(pill(kPopupAdblock)[0].color, p.controlFill);
  EXPECT_EQ(pill(kPopupLightSleepDelay).size(), 1u) << "steppers are never selected";
}

TEST_F(UiSettingsPopup, HoverHighlightsTheControlUnderTheCursor) {
  Open();
  const RectF box = Control(kPopupAdblock).box;
  EXPECT_TRUE(UpdatePopupHover(popup, box.left, box.bottom)) << "edges belong to the control";
  EXPECT_FALSE(UpdatePopupHover(popup, box.right, box.top)) << "same control, no repaint";
  Paint();
  EXPECT_EQ(canvas.On(box)[0].color, popup.palette.accentSoft) << "selected wins over hover";
  const RectF off = Control(kPopupPinsUnload).box;
  EXPECT_TRUE(UpdatePopupHover(popup, off.left + 1, off.top + 1));
  Paint();
  EXPECT_EQ(canvas.On(off)[0].color, popup.palette.hoverFill);
  EXPECT_TRUE(UpdatePopupHover(popup, 5, 5));
  EXPECT_EQ(popup.hoverIndex, -1);
}

TEST_F(UiSettingsPopup, SteppersCycleThroughTheirValues) {
  struct Case {
    std::int32_t id;
    std::int32_t start;
    std::vector<std::int32_t> sequence;
  };
  const Case cases[] = {
      {kPopupLightSleepDelay, 60, {180, 300, 60, 180}},
      {kPopupLightSleepDelay, 600, {60, 180}},
      {kPopupLightSleepDelay, 45, {60}},
      {kPopupUnloadDelay, 300, {600, 1200, 300}},
      {kPopupUnloadDelay, 45, {300, 600}},
      {kPopupUnloadDelay, 86400, {300}},
  };
  for (const auto& c : cases) {
    AppSettings s;
    std::int32_t& field = c.id == kPopupLightSleepDelay ? s.lightSleepSeconds : s.unloadSeconds;
    field = c.start;
    for (std::int32_t next : c.sequence) {
      ApplyPopupControl(s, c.id);
      EXPECT_EQ(field, next) << "control " << c.id << " from " << c.start;
    }
  }
}

TEST_F(UiSettingsPopup, EachClickChangesOneFieldAndApplies) {
  struct Case {
    std::int32_t id;
    std::function<bool(const AppSettings&)> changed;
  };
  const Case cases[] = {
      {kPopupThemeDark, [](const AppSettings& s) { return s.theme == Theme::Dark; }},
      {kPopupPositionBottom, [](const AppSettings& s) { return s.tabBarPosition == TabBarPosition::Bottom; }},
      {kPopupPositionRight, [](const AppSettings& s) { return s.tabBarPosition == TabBarPosition::Right; }},
      {kPopupAutoHide, [](const AppSettings& s) { return !s.sidebarVisible; }},
      {kPopupUltraLight, [](const AppSettings& s) { return !s.ultraLightMode; }},
      {kPopupAdblock, [](const AppSettings& s) { return !s.adblockEnabled; }},
      {kPopupLightSleepDelay, [](const AppSettings& s) { return s.lightSleepSeconds == 300; }},
      {kPopupUnloadDelay, [](const AppSettings& s) { return s.unloadSeconds == 1200; }},
      {kPopupPinsLightSleep, [](const AppSettings& s) { return !s.pinsAllowLightSleep; }},
      {kPopupPinsUnload, [](const AppSettings& s) { return s.pinsAllowUnload; }},
      {kPopupPersistLoose, [](const AppSettings& s) { return !s.persistTabsOutsideFolders; }},
      {kPopupHiddenPageBudget, [](const AppSettings& s) { return !s.hiddenPageBudgetEnabled; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    AppSettings start;
    start.sidebarWidth = 300;  // fields the popup does not edit go back unchanged
    applied.clear();
    Open(start);
    EXPECT_FALSE(c.changed(popup.settings));
    EXPECT_EQ(Click(c.id), PopupClick::Applied);
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_TRUE(c.changed(applied[0]));
    EXPECT_EQ(applied[0].sidebarWidth, 300);
    EXPECT_TRUE(c.changed(popup.settings)) << "the working copy keeps the change";
  }
}

TEST_F(UiSettingsPopup, ThemeClicksReThemeThePopupAtOnce) {
  Open();
  EXPECT_EQ(canvas.calls[0].color, MakePalette(Theme::Light).panelBackground);
  Click(kPopupThemeDark);
  EXPECT_EQ(popup.palette, MakePalette(Theme::Dark));
  EXPECT_EQ(canvas.calls[0].color, MakePalette(Theme::Dark).panelBackground);
  Click(kPopupThemeLight);
  EXPECT_FALSE(popup.palette.isDark);
  // Reopening takes the palette of the settings it is given.
  AppSettings dark;
  dark.theme = Theme::Dark;
  Open(dark);
  EXPECT_TRUE(popup.palette.isDark);
}

TEST_F(UiSettingsPopup, CloseAndEmptyClicksApplyNothing) {
  Open();
  EXPECT_EQ(ClickSettingsPopup(popup, 5, 5), PopupClick::None);
  EXPECT_TRUE(popup.open);
  EXPECT_EQ(Click(kPopupClose), PopupClick::Closed);
  EXPECT_FALSE(popup.open);
  EXPECT_TRUE(applied.empty());
}

TEST_F(UiSettingsPopup, StatisticsRepaintOnlyWhileOpen) {
  Open();
  EXPECT_TRUE(UpdatePopupStats(popup, {48, 60.05, 0, 0}));
  Paint();
  EXPECT_NE(canvas.Text(u"RAM: 48.0 MB Priv (WS 60.0 MB)  \u00B7  0 processos  \u00B7  0 bloqueados"), nullptr);
  CloseSettingsPopup(popup);
  EXPECT_FALSE(UpdatePopupStats(popup, {1, 2, 3, 4}));
  EXPECT_EQ(popup.stats.blockedCount, 4u);
}

TEST(UiPopupStats, LineFormat) {
  struct Case {
    PopupStats stats;
    std::u16string line;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, u"RAM: 0.0 MB Priv (WS 0.0 MB)  \u00B7  0 processos  \u00B7  0 bloqueados"},
      {{1234.56, 999.94, 12, 18446744073709551615ull},
       u"RAM: 1234.6 MB Priv (WS 999.9 MB)  \u00B7  12 processos  \u00B7  18446744073709551615 bloqueados"},
      {{0.04, 0.06, 1, 1000000}, u"RAM: 0.0 MB Priv (WS 0.1 MB)  \u00B7  1 processos  \u00B7  1000000 bloqueados"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStatsLine(c.stats), c.line);
  MemoryStats m;
  m.totalPrivateMB = 10.5;
  m.totalWorkingSetMB = 20.25;
  m.webViewProcessCount = 3;
  m.shellPrivateMB = 99;  // not shown
  const PopupStats s = MakePopupStats(m, 7);
  EXPECT_EQ(FormatStatsLine(s), u"RAM: 10.5 MB Priv (WS 20.2 MB)  \u00B7  3 processos  \u00B7  7 bloqueados");
}

}  // namespace
}  // namespace zelm
