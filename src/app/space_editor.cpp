#include "app/space_editor.h"

#include <algorithm>
#include <string_view>

#include "app/app_texts.h"

namespace zelm {

namespace {

std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && (text.front() == u' ' || text.front() == u'\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == u' ' || text.back() == u'\t')) text.remove_suffix(1);
  return std::u16string(text);
}

const Folder* FindFolder(const Space& space, std::uint64_t id) {
  const auto it = std::find_if(space.folders.begin(), space.folders.end(), [id](const Folder& f) { return f.id == id; });
  return it == space.folders.end() ? nullptr : &*it;
}

std::vector<MenuItem> MoveToItems(const BrowserState& state, const Space& home, const Tab& tab) {
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < state.spaces.size(); ++i) {
    const Space& space = state.spaces[i];
    if (space.id != home.id) items.push_back({kMenuMoveToSpace + static_cast<int>(i), space.name, {}});
  }
  std::vector<MenuItem> folders;
  for (std::size_t j = 0; j < home.folders.size(); ++j) {
    const Folder& folder = home.folders[j];
    if (tab.folderId != folder.id) {
      folders.push_back({kMenuMoveToFolder + static_cast<int>(j), texts::FolderEntry(folder.name), {}});
    }
  }
  if (tab.folderId) folders.push_back({kMenuOutOfFolder, std::u16string(texts::kOutOfFolder), {}});
  if (!items.empty() && !folders.empty()) items.push_back({0, {}, {}});
  items.insert(items.end(), folders.begin(), folders.end());
  return items;
}

}  // namespace

std::vector<MenuItem> OrganizeMenuItems(const BrowserState& state, const MenuTarget& target) {
  std::vector<MenuItem> items;
  const Tab* tab = target.tab ? state.FindTab(target.tab) : nullptr;
  const Space* home = nullptr;
  for (const Space& space : state.spaces) {
    if (tab && std::any_of(space.tabs.begin(), space.tabs.end(), [tab](const Tab& t) { return t.id == tab->id; })) {
      home = &space;
    }
  }
  if (tab && home) {
    std::vector<MenuItem> moves = MoveToItems(state, *home, *tab);
    if (!moves.empty()) items.push_back({kMenuMoveTo, std::u16string(texts::kMoveTo), std::move(moves)});
  }
  if (const Space* space = state.FindSpace(target.space)) {
    items.push_back({kMenuRenameSpace, texts::RenameSpace(space->name), {}});
    if (state.spaces.size() > 1) {
      items.push_back({kMenuDeleteSpace, texts::DeleteSpace(space->name), {}});
    }
  }
  if (target.folder) {
    items.push_back({kMenuRenameFolder, std::u16string(texts::kRenameFolder), {}});
    items.push_back({kMenuDeleteFolder, std::u16string(texts::kDeleteFolder), {}});
  }
  items.push_back({kMenuNewSpace, std::u16string(texts::kNewSpaceName), {}});
  if (state.ActiveSpace()) items.push_back({kMenuNewFolder, std::u16string(texts::kNewFolderName), {}});
  return items;
}

SpaceEditor::SpaceEditor(Shell& shell, BrowserState& state, ShellWindow& window, ShellContent& content,
                         Confirm confirm, Shell::Clock clock)
    : shell_(shell),
      state_(state),
      window_(window),
      content_(content),
      confirm_(std::move(confirm)),
      clock_(std::move(clock)) {}

bool SpaceEditor::RunMenuItem(int id, const MenuTarget& target) {
  if (id >= kMenuMoveToFolder && id < kMenuOrganizeEnd) {
    const Space* home = state_.SpaceOfTab(target.tab);
    const auto index = static_cast<std::size_t>(id - kMenuMoveToFolder);
    if (home && index < home->folders.size() && state_.MoveTabToFolder(target.tab, home->folders[index].id)) {
      content_.StructureChanged();
    }
    return true;
  }
  if (id >= kMenuMoveToSpace && id < kMenuMoveToFolder) {
    const auto index = static_cast<std::size_t>(id - kMenuMoveToSpace);
    if (state_.FindTab(target.tab) && index < state_.spaces.size()) {
      content_.ApplyLifecycle(state_.MoveTabToSpace(target.tab, state_.spaces[index].id, clock_()));
      content_.StructureChanged();
    }
    return true;
  }
  switch (id) {
    case kMenuNewSpace: NewSpace(); return true;
    case kMenuRenameSpace: RenameSpace(target.space); return true;
    case kMenuDeleteSpace: DeleteSpace(target.space); return true;
    case kMenuNewFolder: NewFolder(); return true;
    case kMenuRenameFolder: RenameFolder(target.folder); return true;
    case kMenuDeleteFolder: DeleteFolder(target.folder); return true;
    case kMenuOutOfFolder:
      if (state_.MoveTabToFolder(target.tab, std::nullopt)) content_.StructureChanged();
      return true;
    default: return false;
  }
}

void SpaceEditor::NewSpace() {
  const std::uint64_t id = state_.AddSpace(std::u16string(texts::kNewSpaceName));
  shell_.State().selection.clear();
  content_.ApplyLifecycle(state_.SwitchSpace(id, clock_()));
  content_.StructureChanged();
  RenameSpace(id);
}

void SpaceEditor::RenameSpace(std::uint64_t spaceId) {
  const Space* space = state_.FindSpace(spaceId);
  if (!space) return;
  EditName(HitKind::HitSpace, spaceId, space->name,
           [this, spaceId](std::u16string name) { return state_.RenameSpace(spaceId, std::move(name)); });
}

void SpaceEditor::DeleteSpace(std::uint64_t spaceId) {
  const Space* space = state_.FindSpace(spaceId);
  if (!space || state_.spaces.size() < 2) return;
  if (!space->tabs.empty()) {
    const std::u16string question = texts::ConfirmDeleteSpace(space->name, space->tabs.size());
    if (!confirm_(question)) return;
  }
  shell_.State().selection.clear();
  if (const auto actions = state_.DeleteSpace(spaceId, clock_())) {
    content_.ApplyLifecycle(*actions);
    content_.StructureChanged();
  }
}

void SpaceEditor::NewFolder() {
  const Space* space = state_.ActiveSpace();
  if (!space) return;
  const std::uint64_t id = state_.AddFolder(space->id, std::u16string(texts::kNewFolderName));
  content_.StructureChanged();
  RenameFolder(id);
}

void SpaceEditor::RenameFolder(std::uint64_t folderId) {
  const Space* space = state_.SpaceOfFolder(folderId);
  const Folder* folder = space ? FindFolder(*space, folderId) : nullptr;
  if (!folder) return;
  EditName(HitKind::HitFolder, folderId, folder->name,
           [this, folderId](std::u16string name) { return state_.RenameFolder(folderId, std::move(name)); });
}

void SpaceEditor::DeleteFolder(std::uint64_t folderId) {
  if (state_.DeleteFolder(folderId)) content_.StructureChanged();
}

void SpaceEditor::EditName(HitKind kind, std::uint64_t id, const std::u16string& name,
                           std::function<bool(std::u16string)> rename) {
  // The new chip or row must be on screen before the editor covers it.
  window_.RedrawNow();
  const Rect client = window_.ClientRect();
  const Rect content = shell_.ComputeContentRect();
  Rect rect{content.left + 16, content.top + 16, content.left + 16 + 240, content.top + 16 + 30};
  for (const HitRegion& r : shell_.State().hitRegions) {
    if (r.kind != kind || r.id != id) continue;
    // A narrow chip's editor is 160 wide so the name can be read while
    // typed; it grows to the right, or to the left where a sidebar would
    // otherwise reach over the page.
    constexpr int kMinWidth = 160;
    int left = static_cast<int>(r.box.left);
    int right = std::max(static_cast<int>(r.box.right), left + kMinWidth);
    if (r.box.right <= static_cast<float>(content.left)) {
      right = std::min(right, content.left - 4);
      left = std::min(left, right - kMinWidth);
    } else if (r.box.left >= static_cast<float>(content.right)) {
      left = std::max(left, content.right + 4);
    }
    rect = {std::max(left, client.left), static_cast<int>(r.box.top), std::min(right, client.right),
            static_cast<int>(r.box.bottom)};
    break;
  }
  window_.EditInPlace(rect, name, [this, rename = std::move(rename)](const std::u16string& typed) {
    if (rename(Trimmed(typed))) content_.StructureChanged();
  });
}

}  // namespace zelm
