#include "ui/settings_popup.h"

#include <charconv>
#include <string_view>
#include <utility>

#include "ui/chrome_texts.h"

namespace zelm {

namespace {

void AppendAscii(std::u16string& out, std::string_view ascii) {
  out.append(ascii.begin(), ascii.end());
}

// Fixed notation with one decimal digit, independent of the process locale.
std::u16string Fixed1(double value) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  std::u16string text;
  AppendAscii(text, std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)));
  return text;
}

}  // namespace

std::u16string FormatStatsLine(const PopupStats& stats) {
  return texts::StatsLine(Fixed1(stats.totalPrivateMB), Fixed1(stats.totalWorkingSetMB), stats.webViewProcessCount,
                          stats.blockedCount);
}

void OpenSettingsPopup(SettingsPopup& popup, const AppSettings& settings, const PopupStats& stats,
                       SettingsPopup::ApplyCallback apply) {
  popup.settings = settings;
  popup.stats = stats;
  popup.apply = std::move(apply);
  popup.palette = MakePalette(settings.theme);
  popup.open = true;
}

void CloseSettingsPopup(SettingsPopup& popup) { popup.open = false; }

float SettingsPopupHeight(const SettingsPopup& popup) {
  const std::size_t extra = popup.adblockLists.size() > 1 ? popup.adblockLists.size() - 1 : 0;
  return kSettingsPopupBaseHeight + kPopupNoteLineHeight * static_cast<float>(extra);
}

bool UpdatePopupStats(SettingsPopup& popup, const PopupStats& stats) {
  popup.stats = stats;
  return popup.open;
}

bool UpdatePopupHover(SettingsPopup& popup, float x, float y) {
  const int index = HitRegionIndexAt(popup.controls, x, y);
  if (index == popup.hoverIndex) return false;
  popup.hoverIndex = index;
  return true;
}

void ApplyPopupControl(AppSettings& s, std::int32_t id) {
  switch (id) {
    case kPopupThemeLight:
      s.theme = Theme::Light;
      break;
    case kPopupThemeDark:
      s.theme = Theme::Dark;
      break;
    case kPopupPositionLeft:
    case kPopupPositionRight:
    case kPopupPositionTop:
    case kPopupPositionBottom:
      s.tabBarPosition = static_cast<TabBarPosition>(id - kPopupPositionLeft);
      break;
    case kPopupAutoHide:
      s.sidebarVisible = !s.sidebarVisible;
      break;
    case kPopupUltraLight:
      s.ultraLightMode = !s.ultraLightMode;
      break;
    case kPopupAdblock:
      s.adblockEnabled = !s.adblockEnabled;
      break;
    case kPopupLightSleepDelay:
      s.lightSleepSeconds = s.lightSleepSeconds == 60 ? 180 : s.lightSleepSeconds == 180 ? 300 : 60;
      break;
    case kPopupUnloadDelay:
      s.unloadSeconds = s.unloadSeconds == 300 ? 600 : s.unloadSeconds == 600 ? 1200 : 300;
      break;
    case kPopupPinsLightSleep:
      s.pinsAllowLightSleep = !s.pinsAllowLightSleep;
      break;
    case kPopupPinsUnload:
      s.pinsAllowUnload = !s.pinsAllowUnload;
      break;
    case kPopupPersistLoose:
      s.persistTabsOutsideFolders = !s.persistTabsOutsideFolders;
      break;
    case kPopupHiddenPageBudget: s.hiddenPageBudgetEnabled = !s.hiddenPageBudgetEnabled; break;
    default:
      break;
  }
}

PopupClick ClickSettingsPopup(SettingsPopup& popup, float x, float y) {
  const std::optional<HitRegion> control = FindHitRegion(popup.controls, x, y);
  // A note's region only explains its text.
  if (!control || control->kind != HitKind::HitSettingsControl) return PopupClick::None;
  const auto id = static_cast<std::int32_t>(control->id);
  if (id == kPopupClose) {
    CloseSettingsPopup(popup);
    return PopupClick::Closed;
  }
  ApplyPopupControl(popup.settings, id);
  if (id == kPopupThemeLight || id == kPopupThemeDark) popup.palette = MakePalette(popup.settings.theme);
  if (popup.apply) popup.apply(popup.settings);
  return PopupClick::Applied;
}

}  // namespace zelm
