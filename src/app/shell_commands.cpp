#include "app/shell_commands.h"

#include <algorithm>
#include <string>

#include "app/app_texts.h"
#include "app/shell_geometry.h"
#include "ui/chrome_metrics.h"

namespace zelm {

namespace {

ShellCommand PageKeyCommand(ShortcutKey key, KeyModifiers m) {
  using K = ShortcutKey;
  if (m.alt) return ShellCommand::None;
  if (key == K::F3 && !m.ctrl) return m.shift ? ShellCommand::FindPrevious : ShellCommand::FindNext;
  if (key == K::Escape && !m.ctrl && !m.shift) return ShellCommand::StopLoading;
  if (!m.ctrl) return ShellCommand::None;
  // "+" is Shift+= on most layouts, and a key of its own on the keypad.
  if (key == K::Plus || key == K::Equal) return ShellCommand::ZoomIn;
  if (m.shift) return ShellCommand::None;
  switch (key) {
    case K::Minus: return ShellCommand::ZoomOut;
    case K::Digit0: return ShellCommand::ZoomReset;
    case K::F: return ShellCommand::OpenFind;
    case K::P: return ShellCommand::PrintToPdf;
    case K::U: return ShellCommand::ViewSource;
    case K::S: return ShellCommand::SavePage;
    default: return ShellCommand::None;
  }
}

}  // namespace

ShellCommand ShortcutCommand(ShortcutKey key, KeyModifiers m) {
  using K = ShortcutKey;
  if (m.ctrl && !m.shift) {
    switch (key) {
      case K::T: return ShellCommand::NewTabCommandBar;
      case K::L: return ShellCommand::AddressCommandBar;
      case K::B: return ShellCommand::ToggleSidebar;
      case K::W: return ShellCommand::CloseShownTab;
      case K::R: return ShellCommand::ReloadShownTab;
      case K::Q: return ShellCommand::Quit;
      default: break;
    }
  }
  if (key == K::F5) return ShellCommand::ReloadShownTab;
  if (key == K::F11 && !m.ctrl && !m.alt) return ShellCommand::ToggleFullscreen;
  if (m.ctrl && !m.shift && key == K::Comma) return ShellCommand::OpenSettings;
  if (m.ctrl && m.shift) {
    switch (key) {
      case K::N: return ShellCommand::OpenPrivateWindow;
      case K::K: return ShellCommand::OpenVaultManager;
      case K::D: return ShellCommand::ToggleTheme;
      case K::P: return ShellCommand::TogglePinShownTab;
      case K::T: return ShellCommand::ReopenClosedTab;
      default: break;
    }
  }
  if (const ShellCommand page = PageKeyCommand(key, m); page != ShellCommand::None) return page;
  if (m.alt && key == K::Left) return ShellCommand::GoBack;
  if (m.alt && key == K::Right) return ShellCommand::GoForward;
  if (!m.ctrl || m.alt) return ShellCommand::None;
  if (key == K::Tab) return m.shift ? ShellCommand::PreviousTab : ShellCommand::NextTab;
  if (m.shift) return ShellCommand::None;
  if (key == K::PageDown) return ShellCommand::NextTab;
  if (key == K::PageUp) return ShellCommand::PreviousTab;
  if (key == K::Digit9) return ShellCommand::GoToLastTab;
  if (key >= K::Digit1 && key <= K::Digit8) {
    return static_cast<ShellCommand>(static_cast<int>(ShellCommand::GoToTab1) + static_cast<int>(key) -
                                     static_cast<int>(K::Digit1));
  }
  return ShellCommand::None;
}

TabId PreviousTabOf(const Space& space) {
  const Tab* previous = nullptr;
  for (const Tab& tab : space.tabs) {
    if (space.activeTabId == tab.id) continue;
    if (!previous || tab.lastActive > previous->lastActive) previous = &tab;
  }
  return previous ? previous->id : 0;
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
    items.push_back({kMenuJoinTabs, texts::JoinTabs(joinCount)});
    separator();
  }
  if (const SplitView* split = state.ActiveSplit()) {
    items.push_back({kMenuSplitOrientation, split->orientation == SplitOrientation::Horizontal
                                                ? std::u16string(texts::kSplitToVertical)
                                                : std::u16string(texts::kSplitToHorizontal)});
    items.push_back({kMenuUndoSplit, std::u16string(texts::kUndoSplit)});
    separator();
  }
  if (const Tab* tab = clicked ? state.FindTab(*clicked) : nullptr) {
    items.push_back({kMenuTogglePin, std::u16string(tab->pinned ? texts::kUnpinTab : texts::kPinTab)});
    items.push_back({kMenuToggleKeepActive,
                     std::u16string(tab->keepActive ? texts::kStopKeepingTabActive : texts::kKeepTabActive)});
    items.push_back({kMenuCloseTab, std::u16string(texts::kCloseTab)});
    separator();
  }
  items.push_back({kMenuUnloadSpace, std::u16string(texts::kUnloadSpace)});
  if (!isPrivate) items.push_back({kMenuVault, std::u16string(texts::kOpenVault)});
  items.push_back({kMenuPrivateWindow, std::u16string(texts::kNewPrivateWindow)});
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
      clock_(std::move(clock)),
      editor_(shell, state, window, content, [this](const std::u16string& q) { return actions_.Confirm(q); },
              clock_) {}

std::optional<TabId> ShellCommands::ShownTab() const {
  const Space* space = state_.ActiveSpace();
  return space ? space->activeTabId : std::nullopt;
}

bool ShellCommands::OnKey(ShortcutKey key, KeyModifiers modifiers) {
  const ShellCommand command = ShortcutCommand(key, modifiers);
  return command != ShellCommand::None && Run(command);
}

bool ShellCommands::Run(ShellCommand command) {
  const std::optional<TabId> shown = ShownTab();
  switch (command) {
    case ShellCommand::OpenFind:
    case ShellCommand::FindNext:
    case ShellCommand::FindPrevious:
    case ShellCommand::ZoomIn:
    case ShellCommand::ZoomOut:
    case ShellCommand::ZoomReset:
    case ShellCommand::PrintToPdf:
    case ShellCommand::ViewSource:
    case ShellCommand::SavePage:
    case ShellCommand::StopLoading:
      return shown && actions_.RunPageCommand(command, *shown);
    case ShellCommand::NewTabCommandBar: window_.OpenCommandBar(true); break;
    case ShellCommand::AddressCommandBar: window_.OpenCommandBar(false); break;
    case ShellCommand::ToggleSidebar: shell_.ToggleSidebar(); break;
    case ShellCommand::CloseShownTab:
      // Pressed again before the page let its tab go, it means the tab
      // shown next: it waits for that answer rather than being lost.
      if (shown && !actions_.QueueCloseAfter(*shown)) shell_.CloseTab(*shown);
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
    case ShellCommand::ToggleFullscreen: actions_.ToggleFullscreen(); break;
    case ShellCommand::TogglePinShownTab:
      if (shown) {
        state_.TogglePinned(*shown);
        content_.StructureChanged();
      }
      break;
    case ShellCommand::GoBack:
      if (shown) content_.GoBack(*shown);  // only when the page can go back
      break;
    case ShellCommand::GoForward:
      if (shown) content_.GoForward(*shown);
      break;
    case ShellCommand::NextTab:
    case ShellCommand::PreviousTab:
      if (const Space* space = state_.ActiveSpace()) {
        ActivateInActiveSpace(TabStepFrom(*space, command == ShellCommand::NextTab ? 1 : -1));
      }
      break;
    case ShellCommand::GoToTab1:
    case ShellCommand::GoToTab2:
    case ShellCommand::GoToTab3:
    case ShellCommand::GoToTab4:
    case ShellCommand::GoToTab5:
    case ShellCommand::GoToTab6:
    case ShellCommand::GoToTab7:
    case ShellCommand::GoToTab8:
    case ShellCommand::GoToLastTab:
      if (const Space* space = state_.ActiveSpace()) {
        const int position = static_cast<int>(command) - static_cast<int>(ShellCommand::GoToTab1) + 1;
        ActivateInActiveSpace(TabAtPosition(*space, position));
      }
      break;
    case ShellCommand::ReopenClosedTab:
      if (!state_.closedTabs.empty()) {
        shell_.State().selection.clear();
        content_.ApplyLifecycle(state_.ReopenClosedTab(clock_()));
        content_.StructureChanged();
      }
      break;
    case ShellCommand::LockVault:
      if (isPrivate_) return false;
      actions_.LockVault();
      break;
    case ShellCommand::ToggleAdblock:
      ChangeSettings([](AppSettings& s) { s.adblockEnabled = !s.adblockEnabled; });
      break;
    case ShellCommand::ToggleUltraLight:
      ChangeSettings([](AppSettings& s) { s.ultraLightMode = !s.ultraLightMode; });
      break;
    case ShellCommand::TabBarLeft:
    case ShellCommand::TabBarRight:
    case ShellCommand::TabBarTop:
    case ShellCommand::TabBarBottom:
      ChangeSettings([command](AppSettings& s) {
        s.tabBarPosition =
            static_cast<TabBarPosition>(static_cast<int>(command) - static_cast<int>(ShellCommand::TabBarLeft));
      });
      break;
    case ShellCommand::SplitWithPreviousTab: {
      const Space* space = state_.ActiveSpace();
      const TabId previous = space && shown && !ShownSplit(*space) ? PreviousTabOf(*space) : 0;
      if (previous == 0) return false;
      shell_.State().selection.clear();
      content_.ApplyLifecycle(state_.SplitWith(previous, SplitOrientation::Horizontal, false, clock_()));
      break;
    }
    case ShellCommand::UndoSplit:
      if (!state_.ActiveSplit()) return false;
      content_.ApplyLifecycle(state_.UndoSplit(clock_()));
      break;
    // The window closes as its close button closes it, saving the session.
    case ShellCommand::Quit: window_.RequestClose(); break;
    case ShellCommand::None: return false;
  }
  return true;
}

void ShellCommands::ChangeSettings(const std::function<void(AppSettings&)>& change) {
  AppSettings next = shell_.Settings();
  change(next);
  actions_.ChangeSettings(next);
}

void ShellCommands::ActivateInActiveSpace(TabId id) {
  const Space* space = state_.ActiveSpace();
  if (id == 0 || !space || space->activeTabId == id) return;
  shell_.State().selection.clear();
  content_.ApplyLifecycle(state_.ActivateTab(id, clock_()));
  window_.Invalidate();
}

MenuTarget ShellCommands::TargetAt(Point p) const {
  MenuTarget target;
  const auto region = FindHitRegion(shell_.State().hitRegions, p);
  if (!region) return target;
  switch (region->kind) {
    // The close button of a row does not count as the tab.
    case HitKind::HitTab:
      if (state_.FindTab(region->id)) target.tab = region->id;
      break;
    case HitKind::HitSpace:
      // The icon column's one chip names the active space (its click moves on).
      target.space = UsesCompactSidebar(shell_.Settings()) && IsVerticalChrome(shell_.Settings())
                         ? state_.activeSpaceId
                         : region->id;
      break;
    case HitKind::HitFolder:
    case HitKind::HitFolderKeepOpen: target.folder = region->id; break;
    default: break;
  }
  return target;
}

void ShellCommands::OnRightPress(Point p) {
  const MenuTarget target = TargetAt(p);
  const std::optional<TabId> clicked = target.tab ? std::optional<TabId>(target.tab) : std::nullopt;
  const std::vector<TabId> joinList = BuildJoinList(shell_.State().selection, clicked);
  std::vector<MenuItem> items = BuildTabContextMenu(state_, clicked, joinList.size(), isPrivate_);
  items.push_back({0, {}, {}});
  const std::vector<MenuItem> organize = OrganizeMenuItems(state_, target);
  items.insert(items.end(), organize.begin(), organize.end());
  const int chosen = window_.ShowContextMenu(items, p.x, p.y);
  RunMenuItem(chosen, target, joinList);
}

void ShellCommands::RunMenuItem(int id, const MenuTarget& target, const std::vector<TabId>& joinList) {
  // The menu ran a loop of its own: look the tab up again (0: none).
  const TabId tab = target.tab && state_.FindTab(target.tab) ? target.tab : 0;
  if (editor_.RunMenuItem(id, {tab, target.space, target.folder})) return;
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
        content_.LayoutPages();
        window_.Invalidate();
      }
      break;
    case kMenuUndoSplit: Run(ShellCommand::UndoSplit); break;
    case kMenuTogglePin:
      if (tab != 0) {
        state_.TogglePinned(tab);
        content_.StructureChanged();
      }
      break;
    case kMenuToggleKeepActive:
      if (tab != 0 && state_.ToggleKeepActive(tab)) content_.StructureChanged();
      break;
    case kMenuCloseTab:
      if (tab != 0) shell_.CloseTab(tab);
      break;
    case kMenuUnloadSpace:
      shell.selection.clear();
      content_.ApplyLifecycle(state_.UnloadSpaceTabs());
      break;
    default: break;  // dismissed
  }
}

}  // namespace zelm
