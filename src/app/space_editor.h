// Spaces and folders the user makes: the context menu entries that create,
// rename, delete and move, and the in-place editor that names a space or a
// folder. Every change is saved at once.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/shell_ports.h"
#include "model/browser_state.h"

namespace zelm {

enum SpaceMenuId : int {
  kMenuNewSpace = 1101,
  kMenuRenameSpace = 1102,
  kMenuDeleteSpace = 1103,
  kMenuNewFolder = 1104,
  kMenuRenameFolder = 1105,
  kMenuDeleteFolder = 1106,
  kMenuOutOfFolder = 1107,
  kMenuMoveTo = 1108,        // the submenu's own entry
  kMenuMoveToSpace = 1200,   // + the space's index in the list
  kMenuMoveToFolder = 1500,  // + the folder's index in the tab's space
  kMenuOrganizeEnd = 1800,
};

// What a right click landed on: a tab row or tile, a space chip or a folder row.
struct MenuTarget {
  TabId tab = 0;
  std::uint64_t space = 0;
  std::uint64_t folder = 0;
};

// The menu entries for organising what was clicked, separators included:
// "Mover para…" for a tab, rename and delete for a space (never for the
// only one) or a folder, and creating a space or a folder.
std::vector<MenuItem> OrganizeMenuItems(const BrowserState& state, const MenuTarget& target);

class SpaceEditor {
 public:
  using Confirm = std::function<bool(const std::u16string& question)>;

  SpaceEditor(Shell& shell, BrowserState& state, ShellWindow& window, ShellContent& content, Confirm confirm,
              Shell::Clock clock);

  // Runs one of OrganizeMenuItems' entries; false for any other id.
  bool RunMenuItem(int id, const MenuTarget& target);

  void NewSpace();
  void RenameSpace(std::uint64_t spaceId);
  // A space with tabs goes only when the user agrees; the last one stays.
  void DeleteSpace(std::uint64_t spaceId);
  void NewFolder();
  void RenameFolder(std::uint64_t folderId);
  void DeleteFolder(std::uint64_t folderId);

 private:
  // Opens the editor over what the last paint drew for (kind, id), or at
  // the top of the content when it is not drawn.
  void EditName(HitKind kind, std::uint64_t id, const std::u16string& name,
                std::function<bool(std::u16string)> rename);

  Shell& shell_;
  BrowserState& state_;
  ShellWindow& window_;
  ShellContent& content_;
  Confirm confirm_;
  Shell::Clock clock_;
};

}  // namespace zelm
