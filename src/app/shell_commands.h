// The browser's commands: keyboard shortcuts of the main window and the
// tab context menu. Keys and right clicks come in from the front end; the
// commands act through the model, the shell, the web content host and the
// application (private windows, the vault, the theme).
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "app/shell.h"
#include "app/shell_ports.h"
#include "app/space_editor.h"
#include "model/browser_state.h"

namespace zelm {

// The keys the shortcuts use; everything else is Other.
// clang-format off
enum class ShortcutKey {
  Other, T, L, B, W, R, N, K, D, P, F5, Comma, Left, Right, Tab, PageUp, PageDown,
  Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
  F, U, S, F3, Plus, Minus, Equal, Digit0, Escape, F11, Q,
};
// clang-format on

enum class ShellCommand {
  None,
  NewTabCommandBar,
  AddressCommandBar,
  ToggleSidebar,
  CloseShownTab,
  ReloadShownTab,
  OpenSettings,
  OpenPrivateWindow,
  OpenVaultManager,
  ToggleTheme,
  TogglePinShownTab,
  GoBack,
  GoForward,
  NextTab,
  PreviousTab,
  ReopenClosedTab,
  GoToTab1,  // GoToTab1 + n - 1 is position n, up to 8
  GoToTab2,
  GoToTab3,
  GoToTab4,
  GoToTab5,
  GoToTab6,
  GoToTab7,
  GoToTab8,
  GoToLastTab,
  // What the keys do to the shown page.
  OpenFind,
  FindNext,
  FindPrevious,
  ZoomIn,
  ZoomOut,
  ZoomReset,
  PrintToPdf,
  ViewSource,
  SavePage,
  StopLoading,
  ToggleFullscreen,
  // Reached from the command bar (Quit also by Ctrl+Q).
  LockVault,
  ToggleAdblock,
  ToggleUltraLight,
  TabBarLeft,
  TabBarRight,
  TabBarTop,
  TabBarBottom,
  SplitWithPreviousTab,
  UndoSplit,
  Quit,
};

// The checks in their order; the first that matches wins: Ctrl with
// T L B W R, then F5 with any modifiers, then Ctrl+",", then Ctrl+Shift with
// N K D P T, then Alt with the arrows whatever Ctrl and Shift are, and last
// the tab keys: Ctrl+Tab and Ctrl+PageDown forwards, Ctrl+Shift+Tab and
// Ctrl+PageUp backwards, Ctrl+1 to Ctrl+8 a position and Ctrl+9 the last.
// The page keys follow: Ctrl+F find, F3 / Shift+F3 next and previous
// match, Ctrl+= or Ctrl++ (Shift or not) and Ctrl+- zoom, Ctrl+0 resets
// it, Ctrl+P a PDF, Ctrl+U the source, Ctrl+S the complete page, and
// Escape alone stops a load. F11 puts the browser in fullscreen and back,
// and Ctrl+Q quits.
ShellCommand ShortcutCommand(ShortcutKey key, KeyModifiers modifiers);

// The tab of the space that was shown most recently before the one it
// shows now (0 when it has no other tab): a split's second pane.
TabId PreviousTabOf(const Space& space);

enum TabMenuId : int {
  kMenuTogglePin = 1001,
  kMenuCloseTab = 1002,
  kMenuUnloadSpace = 1003,
  kMenuJoinTabs = 1004,
  kMenuSplitOrientation = 1005,
  kMenuUndoSplit = 1006,
  kMenuPrivateWindow = 1007,
  kMenuVault = 1008,
  kMenuToggleKeepActive = 1009,
};

// The selection, plus the right-clicked tab when something is selected and
// it is not among it: a right click alone never offers a join.
std::vector<TabId> BuildJoinList(const std::vector<TabId>& selection, std::optional<TabId> clicked);

// The tab context menu's items in order, separators included. `clicked`
// is the right-clicked tab when the model holds it.
std::vector<MenuItem> BuildTabContextMenu(const BrowserState& state, std::optional<TabId> clicked,
                                          std::size_t joinCount, bool isPrivate);

// What the commands need beyond the shell and the web content host.
class CommandActions {
 public:
  virtual ~CommandActions() = default;
  virtual void OpenPrivateWindow() = 0;
  virtual void OpenVaultManager() = 0;  // the saved-passwords flow
  virtual void ToggleTheme() = 0;
  virtual void ToggleFullscreen() = 0;  // F11
  virtual void LockVault() = 0;
  // Installs changed settings the way the settings popup does.
  virtual void ChangeSettings(const AppSettings& next) = 0;
  // A yes/no question before something the user cannot take back.
  virtual bool Confirm(const std::u16string& question) = 0;
  // One of the page keys on the shown tab; false when it did nothing, so
  // the page gets the key (Escape on a page that is not loading).
  virtual bool RunPageCommand(ShellCommand command, TabId tab) = 0;
  // Ctrl+W on a tab whose page is still being asked to close: true when
  // the close of the tab shown after it was queued behind that answer.
  virtual bool QueueCloseAfter(TabId closing) = 0;
};

class ShellCommands {
 public:
  ShellCommands(Shell& shell, BrowserState& state, ShellWindow& window, ShellContent& content,
                CommandActions& actions, bool isPrivate, Shell::Clock clock);

  // False when the key is not the browser's, or did nothing: the page
  // keeps it.
  bool OnKey(ShortcutKey key, KeyModifiers modifiers);
  // Builds the menu for the point (client coordinates), shows it and runs
  // the chosen item.
  void OnRightPress(Point p);
  // False when the command did nothing.
  bool Run(ShellCommand command);

 private:
  void RunMenuItem(int id, const MenuTarget& target, const std::vector<TabId>& joinList);
  MenuTarget TargetAt(Point p) const;
  void ActivateInActiveSpace(TabId id);
  void ChangeSettings(const std::function<void(AppSettings&)>& change);
  std::optional<TabId> ShownTab() const;

  Shell& shell_;
  BrowserState& state_;
  ShellWindow& window_;
  ShellContent& content_;
  CommandActions& actions_;
  bool isPrivate_;
  Shell::Clock clock_;
  SpaceEditor editor_;
};

}  // namespace zelm
