#include "ui/settings_popup.h"

#include <charconv>
#include <chrono>
#include <string_view>
#include <utility>

namespace zelm {

namespace {

void AppendAscii(std::u16string& out, std::string_view ascii) {
  out.append(ascii.begin(), ascii.end());
}

// Fixed notation with one decimal digit, independent of the process locale.
void AppendFixed1(std::u16string& out, double value) {
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 1);
  AppendAscii(out, std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)));
}

void AppendInteger(std::u16string& out, std::uint64_t value) {
  char buf[24];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  AppendAscii(out, std::string_view(buf, static_cast<std::size_t>(result.ptr - buf)));
}

}  // namespace

PopupStats MakePopupStats(const MemoryStats& stats, std::uint64_t blockedCount) {
  return {stats.totalPrivateMB, stats.totalWorkingSetMB, stats.webViewProcessCount, blockedCount};
}

std::u16string FormatStatsLine(const PopupStats& stats) {
  std::u16string line = u"RAM: ";
  AppendFixed1(line, stats.totalPrivateMB);
  line += u" MB Priv (WS ";
  AppendFixed1(line, stats.totalWorkingSetMB);
  line += u" MB)  \u00B7  ";
  AppendInteger(line, stats.webViewProcessCount);
  line += u" WV2  \u00B7  ";
  AppendInteger(line, stats.blockedCount);
  line += u" bloqueados";
  return line;
}

std::u16string FormatAdblockLists(const std::vector<FilterListStatus>& lists) {
  std::u16string line;
  for (const FilterListStatus& list : lists) {
    // The user's own list is shown only when it exists.
    if (list.name == "adblock_custom.txt" && list.error == "missing") continue;
    if (!line.empty()) line += u"  \u00B7  ";
    AppendAscii(line, list.name);
    if (!list.error.empty()) {
      line += u" indispon\u00EDvel";
      continue;
    }
    line += u' ';
    AppendInteger(line, list.rules);
    line += u" regras";
    if (list.updated > 0) {
      const std::chrono::year_month_day day{
          std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{list.updated}})};
      const auto twoDigits = [&line](unsigned value) {
        line += static_cast<char16_t>(u'0' + value / 10);
        line += static_cast<char16_t>(u'0' + value % 10);
      };
      line += u" (";
      twoDigits(static_cast<unsigned>(day.day()));
      line += u'/';
      twoDigits(static_cast<unsigned>(day.month()));
      line += u'/';
      AppendInteger(line, static_cast<std::uint64_t>(static_cast<int>(day.year())));
      line += u')';
    }
  }
  return line;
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

bool UpdatePopupStats(SettingsPopup& popup, const PopupStats& stats) {
  popup.stats = stats;
  return popup.open;
}

int PopupControlAt(const SettingsPopup& popup, float x, float y) {
  for (std::size_t i = 0; i < popup.controls.size(); ++i) {
    const RectF& b = popup.controls[i].box;
    if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return static_cast<int>(i);
  }
  return -1;
}

bool UpdatePopupHover(SettingsPopup& popup, float x, float y) {
  const int index = PopupControlAt(popup, x, y);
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
    default:
      break;
  }
}

PopupClick ClickSettingsPopup(SettingsPopup& popup, float x, float y) {
  const int index = PopupControlAt(popup, x, y);
  if (index < 0) return PopupClick::None;
  const std::int32_t id = popup.controls[static_cast<std::size_t>(index)].id;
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
