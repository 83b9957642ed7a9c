#include "app/shell_commands.h"

#include <algorithm>
#include <string>

namespace zelm {

ShellCommand ShortcutCommand(ShortcutKey key, KeyModifiers m) {
  using K = ShortcutKey;
  if (m.ctrl && !m.shift) {
    switch (key) {
      case K::T: return ShellCommand::NewTabCommandBar;
      case K::L: return ShellCommand::AddressCommandBar;
      case K::B: return ShellCommand::ToggleSidebar;
      case K::W: return ShellCommand::CloseShownTab;
      case K::R: return ShellCommand::ReloadShownTab;
      default: break;
    }
  }
  if (key == K::F5) return ShellCommand::ReloadShownTab;
  if (m.ctrl && !m.shift && key == K::Comma) return ShellCommand::OpenSettings;
  if (m.ctrl && m.shift) {
    switch (key) {
      case K::N: return ShellCommand::OpenPrivateWindow;
      case K::K: return ShellCommand::OpenVaultManager;
      case K::D: return ShellCommand::ToggleTheme;
      case K::P: return ShellCommand::TogglePinShownTab;
      default: break;
    }
  }
  if (m.alt && key == K::Left) return ShellCommand::GoBack;
  if (m.alt && key == K::Right) return ShellCommand::GoForward;
  return ShellCommand::None;
}

std::vector<TabId> BuildJoinList(const std::vector<TabId>& selection, std::optional<TabId> clicked) {
  std::vector<TabId> list = selection;
  if (clicked && !list.empty() && std::find(list.begin(), list.end(), *clicked) == list.end()) {
    list.push_back(*clicked);
  }
  return list;
}

std::vector<MenuItem> BuildTabContextMenu(const BrowserState& state, std::optional<TabId> clicked,
                                          std::size_t joinCount, bool isPrivate) {
  std::vector<MenuItem> items;
  const auto separator = [&items] { items.push_back({0, {}}); };
  if (joinCount >= 2) {
    const std::string count = std::to_string(joinCount);
    items.push_back({kMenuJoinTabs, u"Juntar abas (" + std::u16string(count.begin(), count.end()) + u")"});
    separator();
  }
  const Space* space = state.ActiveSpace();
  if (space && space->split && space->split->tabIds.size() >= 2) {
    items.push_back({kMenuSplitOrientation, space->split->orientation == SplitOrientation::Horizontal
                                                ? u"Splitview: mudar para Vertical"
                                                : u"Splitview: mudar para Horizontal"});
    items.push_back({kMenuUndoSplit, u"Desfazer Splitview"});
    separator();
  }
  if (const Tab* tab = clicked ? state.FindTab(*clicked) : nullptr) {
    items.push_back({kMenuTogglePin, tab->pinned ? u"Desafixar aba" : u"Fixar aba"});
    items.push_back({kMenuCloseTab, u"Fechar aba"});
    separator();
  }
  items.push_back({kMenuUnloadSpace, u"Descarregar todas as abas do espaco"});
  if (!isPrivate) items.push_back({kMenuVault, u"Cofre de senhas (Ctrl+Shift+K)"});
  items.push_back({kMenuPrivateWindow, u"Nova janela privada (Ctrl+Shift+N)"});
  return items;
}

ShellCommands::ShellCommands(Shell& shell, BrowserState& state, ShellWindow& window,
                             ShellContent& content, CommandActions& actions, bool isPrivate,
                             Shell::Clock clock)
    : shell_(shell),
      state_(state),
      window_(window),
      content_(content),
      actions_(actions),
      isPrivate_(isPrivate),
      clock_(std::move(clock)) {}

std::optional<TabId> ShellCommands::ShownTab() const {
  const Space* space = state_.ActiveSpace();
  return space ? space->activeTabId : std::nullopt;
}

void ShellCommands::OnKey(ShortcutKey key, KeyModifiers modifiers) { Run(ShortcutCommand(key, modifiers)); }

void ShellCommands::Run(ShellCommand command) {
  const std::optional<TabId> shown = ShownTab();
  switch (command) {
    case ShellCommand::NewTabCommandBar: window_.OpenCommandBar(true); break;
    case ShellCommand::AddressCommandBar: window_.OpenCommandBar(false); break;
    case ShellCommand::ToggleSidebar: shell_.ToggleSidebar(); break;
    case ShellCommand::CloseShownTab:
      if (shown) content_.ApplyLifecycle(state_.CloseTab(*shown, clock_()));
      break;
    case ShellCommand::ReloadShownTab:
      if (shown) content_.Reload(*shown);  // nothing without a live web view
      break;
    case ShellCommand::OpenSettings: window_.OpenSettings(); break;
    case ShellCommand::OpenPrivateWindow: actions_.OpenPrivateWindow(); break;
    case ShellCommand::OpenVaultManager:
      if (!isPrivate_) actions_.OpenVaultManager();
      break;
    case ShellCommand::ToggleTheme: actions_.ToggleTheme(); break;
    case ShellCommand::TogglePinShownTab:
      if (shown) {
        state_.TogglePinned(*shown);
        window_.Invalidate();
      }
      break;
    case ShellCommand::GoBack:
      if (shown) content_.GoBack(*shown);  // only when the page can go back
      break;
    case ShellCommand::GoForward:
      if (shown) content_.GoForward(*shown);
      break;
    case ShellCommand::None: break;
  }
}

void ShellCommands::OnRightPress(Point p) {
  std::optional<TabId> clicked;
  const auto region = FindHitRegion(shell_.State().hitRegions, p.x, p.y);
  // The close button of a row does not count as the tab.
  if (region && region->kind == HitKind::HitTab && state_.FindTab(region->id)) clicked = region->id;
  const std::vector<TabId> joinList = BuildJoinList(shell_.State().selection, clicked);
  const std::vector<MenuItem> items = BuildTabContextMenu(state_, clicked, joinList.size(), isPrivate_);
  const int chosen = window_.ShowContextMenu(items, p.x, p.y);
  RunMenuItem(chosen, clicked, joinList);
}

void ShellCommands::RunMenuItem(int id, std::optional<TabId> clicked, const std::vector<TabId>& joinList) {
  // The menu ran a loop of its own: look the tab up again (0: none).
  const TabId tab = clicked && state_.FindTab(*clicked) ? *clicked : 0;
  const SteadyNanos now = clock_();
  ShellState& shell = shell_.State();
  switch (id) {
    case kMenuPrivateWindow: actions_.OpenPrivateWindow(); break;
    case kMenuVault:
      if (!isPrivate_) actions_.OpenVaultManager();
      break;
    case kMenuJoinTabs:
      if (joinList.size() >= 2) {
        shell.selection.clear();
        content_.ApplyLifecycle(state_.JoinTabsAsSplit(joinList, now));
      }
      break;
    case kMenuSplitOrientation:
      if (state_.ToggleSplitOrientation()) {
        content_.SyncSplitToHost();
        window_.Invalidate();
      }
      break;
    case kMenuUndoSplit: content_.ApplyLifecycle(state_.UndoSplit(now)); break;
    case kMenuTogglePin:
      if (tab != 0) {
        state_.TogglePinned(tab);
        window_.Invalidate();
      }
      break;
    case kMenuCloseTab:
      if (tab != 0) content_.ApplyLifecycle(state_.CloseTab(tab, now));
      break;
    case kMenuUnloadSpace:
      shell.selection.clear();
      content_.ApplyLifecycle(state_.UnloadSpaceTabs());
      break;
    default: break;  // dismissed
  }
}

}  // namespace zelm
