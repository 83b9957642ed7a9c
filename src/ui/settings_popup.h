// The settings popup's logic: a working copy of the settings that every
// click changes and hands to the apply callback at once, the controls the
// last paint drew, the hover under the cursor and the statistics line.
// The window that shows it lives in the front end.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "model/browser_state.h"
#include "ui/canvas.h"
#include "ui/hit_region.h"
#include "ui/theme_palette.h"

namespace zelm {

struct PopupStats {
  double totalPrivateMB = 0;
  double totalWorkingSetMB = 0;
  std::uint32_t webViewProcessCount = 0;
  std::uint64_t blockedCount = 0;
};

// "RAM: 412.3 MB Priv (WS 530.0 MB)  ·  5 processos  ·  17 bloqueados".
std::u16string FormatStatsLine(const PopupStats& stats);

// The popup's controls by id, as they are registered while painting.
enum PopupControlId : std::int32_t {
  kPopupClose = 0,
  kPopupThemeLight = 1,
  kPopupThemeDark = 2,
  kPopupPositionLeft = 3,
  kPopupPositionRight = 4,
  kPopupPositionTop = 5,
  kPopupPositionBottom = 6,
  kPopupAutoHide = 7,
  kPopupUltraLight = 8,
  kPopupAdblock = 9,
  kPopupLightSleepDelay = 10,
  kPopupUnloadDelay = 11,
  kPopupPinsLightSleep = 12,
  kPopupPinsUnload = 13,
  kPopupPersistLoose = 14,
  kPopupHiddenPageBudget = 15,
};

// The popup's width: wide enough for the notes' own words.
inline constexpr int kSettingsPopupWidth = 520;

struct SettingsPopup {
  using ApplyCallback = std::function<void(const AppSettings&)>;

  bool open = false;
  AppSettings settings;  // the working copy
  PopupStats stats;
  std::vector<std::u16string> adblockLists;  // FormatAdblockLists; empty until the lists have loaded
  ThemePalette palette = MakePalette(Theme::Light);
  ApplyCallback apply;
  // HitSettingsControl regions, and a region of kind None under each note
  // that holds its whole text; rebuilt by every paint.
  HitRegions controls;
  int hoverIndex = -1;
};

// The popup's height: its rows, and one more note line for each filter
// list beyond the first.
inline constexpr float kSettingsPopupBaseHeight = 613;
inline constexpr float kPopupNoteLineHeight = 16;
float SettingsPopupHeight(const SettingsPopup& popup);

// A new showing: the working copy and statistics of this opening, its
// callback, and the palette of the copy's theme.
void OpenSettingsPopup(SettingsPopup& popup, const AppSettings& settings, const PopupStats& stats,
                       SettingsPopup::ApplyCallback apply);
void CloseSettingsPopup(SettingsPopup& popup);

// Stores the statistics; true when the open popup must repaint.
bool UpdatePopupStats(SettingsPopup& popup, const PopupStats& stats);

// Follows the cursor; true when the hovered control changed (repaint).
bool UpdatePopupHover(SettingsPopup& popup, float x, float y);

// What a click on one control does to a settings record (nothing for the
// close control).
void ApplyPopupControl(AppSettings& settings, std::int32_t id);

enum class PopupClick { None, Closed, Applied };

// A press at the point: the close control closes the popup; any other
// control changes the working copy (re-theming the popup for the theme
// controls) and hands the copy to the apply callback.
PopupClick ClickSettingsPopup(SettingsPopup& popup, float x, float y);

}  // namespace zelm
