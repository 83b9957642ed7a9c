#include "app/command_search.h"

#include <algorithm>

#include "app/app_texts.h"
#include "ui/chrome_text.h"
#include "ui/chrome_texts.h"

namespace zelm {
namespace {

std::u16string_view KeyName(ShortcutKey key) {
  using K = ShortcutKey;
  switch (key) {
    case K::T: return u"T";
    case K::L: return u"L";
    case K::B: return u"B";
    case K::W: return u"W";
    case K::R: return u"R";
    case K::N: return u"N";
    case K::K: return u"K";
    case K::D: return u"D";
    case K::P: return u"P";
    case K::F: return u"F";
    case K::U: return u"U";
    case K::S: return u"S";
    case K::Q: return u"Q";
    case K::Digit0: return u"0";
    case K::F3: return u"F3";
    case K::F5: return u"F5";
    case K::F11: return u"F11";
    case K::Comma: return u",";
    default: return {};
  }
}

constexpr KeyModifiers kCtrl{true, false, false};
constexpr KeyModifiers kCtrlShift{true, true, false};

// One letter is in nearly every name: commands are looked for from two on,
// so a single letter still lists the tabs.
constexpr std::size_t kLettersToListCommands = 2;
// Only a text that starts the name or one of its words, and is long enough
// to mean it, runs a command on Enter; anything less is still a search.
constexpr std::size_t kLettersToRunOnEnter = 3;

}  // namespace

std::u16string ShortcutText(const Shortcut& shortcut) {
  std::u16string text;
  if (shortcut.modifiers.ctrl) text += u"Ctrl+";
  if (shortcut.modifiers.shift) text += u"Shift+";
  if (shortcut.modifiers.alt) text += u"Alt+";
  return text += KeyName(shortcut.key);
}

std::vector<BarCommand> AvailableCommands(const BrowserState& state, const AppSettings& settings, bool isPrivate) {
  using C = ShellCommand;
  using K = ShortcutKey;
  const Space* space = state.ActiveSpace();
  const bool shown = space && space->activeTabId;
  std::vector<BarCommand> commands;
  const auto add = [&commands](C command, std::u16string_view name, std::optional<Shortcut> shortcut = {}) {
    commands.push_back({command, std::u16string(name), shortcut});
  };
  add(C::OpenPrivateWindow, texts::kCommandPrivateWindow, Shortcut{K::N, kCtrlShift});
  if (!isPrivate) {
    add(C::LockVault, texts::kCommandLockVault);
    add(C::OpenVaultManager, texts::kCommandVaultManager, Shortcut{K::K, kCtrlShift});
  }
  add(C::ToggleAdblock, settings.adblockEnabled ? texts::kCommandAdblockOff : texts::kCommandAdblockOn);
  add(C::ToggleUltraLight, settings.ultraLightMode ? texts::kCommandUltraLightOff : texts::kCommandUltraLightOn);
  add(C::ToggleTheme, settings.theme == Theme::Light ? texts::kCommandDarkTheme : texts::kCommandLightTheme,
      Shortcut{K::D, kCtrlShift});
  for (int position = 0; position < 4; ++position) {
    if (static_cast<int>(settings.tabBarPosition) == position) continue;
    add(static_cast<C>(static_cast<int>(C::TabBarLeft) + position), texts::kCommandTabBarAt[position]);
  }
  if (!state.closedTabs.empty()) add(C::ReopenClosedTab, texts::kCommandReopenTab, Shortcut{K::T, kCtrlShift});
  if (shown) {
    add(C::PrintToPdf, texts::kCommandPrint, Shortcut{K::P, kCtrl});
    add(C::SavePage, texts::kCommandSavePage, Shortcut{K::S, kCtrl});
    add(C::OpenFind, texts::kCommandFind, Shortcut{K::F, kCtrl});
    add(C::ZoomReset, texts::kCommandZoomReset, Shortcut{K::Digit0, kCtrl});
  }
  if (state.ActiveSplit()) {
    add(C::UndoSplit, texts::kUndoSplit);
  } else if (shown && PreviousTabOf(*space) != 0) {
    add(C::SplitWithPreviousTab, texts::kCommandSplit);
  }
  add(C::Quit, texts::kCommandQuit, Shortcut{K::Q, kCtrl});
  return commands;
}

std::vector<CommandMatch> SearchCommands(const std::vector<BarCommand>& commands, std::u16string_view query) {
  const std::u16string wanted = FoldQuery(query);
  std::vector<CommandMatch> matches;
  if (wanted.size() < kLettersToListCommands) return matches;
  for (const BarCommand& command : commands) {
    if (const auto strength = MatchFolded(FoldForSearch(command.name), wanted)) {
      matches.push_back({command, *strength});
    }
  }
  std::stable_sort(matches.begin(), matches.end(),
                   [](const CommandMatch& a, const CommandMatch& b) { return a.strength < b.strength; });
  return matches;
}

CommandBarList MergeCommandBarRows(const std::vector<CommandMatch>& commands, const std::vector<TabMatch>& tabs,
                                   std::u16string_view query) {
  CommandBarList list;
  std::size_t c = 0, t = 0;
  while (list.rows.size() < kMaxCommandBarRows && (c < commands.size() || t < tabs.size())) {
    // Both lists come best first; a tab goes ahead only when it matches better.
    if (c < commands.size() && (t == tabs.size() || commands[c].strength <= tabs[t].strength)) {
      const BarCommand& entry = commands[c++].entry;
      list.rows.push_back({0, entry.command, entry.name, entry.shortcut ? ShortcutText(*entry.shortcut) : u""});
    } else {
      const TabMatch& tab = tabs[t++];
      list.rows.push_back({tab.id, ShellCommand::None, tab.title.empty() ? tab.url : tab.title,
                           tab.spaceName + std::u16string(texts::kListSeparator) + DisplayHost(tab.url)});
    }
  }
  if (!commands.empty() && list.rows.front().command != ShellCommand::None &&
      commands.front().strength <= MatchStrength::WordStart && FoldQuery(query).size() >= kLettersToRunOnEnter) {
    list.selected = 0;
  }
  return list;
}

}  // namespace zelm
