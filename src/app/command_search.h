// The browser's commands as the command bar offers them: typed like a tab's
// title, listed with the shortcut that does the same, and run through the
// same ShellCommand the shortcut runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell_commands.h"
#include "app/tab_search.h"
#include "model/browser_state.h"

namespace zelm {

struct Shortcut {
  ShortcutKey key = ShortcutKey::Other;
  KeyModifiers modifiers;
};

// "Ctrl+Shift+N".
std::u16string ShortcutText(const Shortcut& shortcut);

struct BarCommand {
  ShellCommand command = ShellCommand::None;
  std::u16string name;
  std::optional<Shortcut> shortcut;
};

// The commands that can act now, in the order they are listed when they
// match equally well: what needs a shown tab, a split or a closed tab only
// when there is one, the vault never in a private window, and each switch
// named for what it would do ("Ativar…" while off).
std::vector<BarCommand> AvailableCommands(const BrowserState& state, const AppSettings& settings, bool isPrivate);

struct CommandMatch {
  BarCommand entry;
  MatchStrength strength = MatchStrength::Prefix;
};

// The commands whose name holds the query (case and accents ignored, see
// MatchFolded), best first; a query of less than two letters finds none.
std::vector<CommandMatch> SearchCommands(const std::vector<BarCommand>& commands, std::u16string_view query);

// One row the command bar lists under its edit box: an open tab or a
// command.
struct CommandBarRow {
  TabId tab = 0;
  ShellCommand command = ShellCommand::None;  // None for a tab
  std::u16string title;                       // the tab's title (its address when it has none), or the name
  std::u16string detail;                      // the tab's space and host, or the shortcut
  bool operator==(const CommandBarRow&) const = default;
};

struct CommandBarList {
  std::vector<CommandBarRow> rows;
  int selected = -1;  // the row Enter takes; -1: Enter submits the text
};

inline constexpr std::size_t kMaxCommandBarRows = 8;

// Commands and tabs in one list, better matches first and a command before
// a tab that matches as well. When the best row is a command whose name, or
// a word of it, starts with what was typed (three letters or more), it is
// selected: Enter runs it, and Up goes back to the text.
CommandBarList MergeCommandBarRows(const std::vector<CommandMatch>& commands, const std::vector<TabMatch>& tabs,
                                   std::u16string_view query);

}  // namespace zelm
