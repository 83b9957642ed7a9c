#include "model/browser_state.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace zelm {
namespace {

using IdSet = std::unordered_set<TabId>;

void CollapseLooseFolders(Space& space) {
  for (auto& folder : space.folders) {
    if (folder.expanded && !folder.expandedPinned) folder.expanded = false;
  }
}

void Show(Tab& tab, SteadyNanos now) {
  tab.state = TabState::Loaded;
  tab.visible = true;
  tab.lastActive = now;
}

void Hide(Tab& tab, SteadyNanos now) {
  tab.visible = false;
  tab.lastActive = now;
}

// Hides every tab and unloads those with a web view; used when a space is
// left or emptied, so its tabs stop costing memory.
void UnloadAll(Space& space, LifecycleActions& actions) {
  for (auto& tab : space.tabs) {
    tab.visible = false;
    if (tab.state != TabState::Unloaded) {
      tab.state = TabState::Unloaded;
      actions.unload.push_back(tab.id);
    }
  }
}

bool Contains(const std::vector<TabId>& ids, TabId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Erase(std::vector<TabId>& ids, TabId id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }

bool IsTabOf(const Space& space, TabId id) {
  return std::any_of(space.tabs.begin(), space.tabs.end(), [id](const Tab& t) { return t.id == id; });
}

bool HasFolder(const Space& space, std::uint64_t folderId) {
  return std::any_of(space.folders.begin(), space.folders.end(),
                     [folderId](const Folder& f) { return f.id == folderId; });
}

// Takes a tab out of its space. In the shown space the view stays filled:
// a split that keeps one member gives way to it, and a shown tab that goes
// is replaced by its neighbour in the list. No value for an unknown tab.
std::optional<Tab> Detach(Space& space, TabId id, bool shown, SteadyNanos now, LifecycleActions& actions) {
  const auto it = std::find_if(space.tabs.begin(), space.tabs.end(), [id](const Tab& t) { return t.id == id; });
  if (it == space.tabs.end()) return std::nullopt;
  Tab detached = std::move(*it);
  const auto position = static_cast<std::size_t>(it - space.tabs.begin());
  space.tabs.erase(it);

  if (space.split && Contains(space.split->tabIds, id)) {
    auto& members = space.split->tabIds;
    Erase(members, id);
    if (members.size() == 1) {
      const TabId survivor = members.front();
      space.split.reset();
      space.activeTabId = survivor;
      if (!shown) return detached;
      for (auto& tab : space.tabs) {
        if (tab.id == survivor) {
          if (!(tab.state == TabState::Loaded && tab.visible)) actions.wake.push_back(tab.id);
          Show(tab, now);
        } else if (tab.visible) {
          Hide(tab, now);
        }
      }
    } else if (members.size() >= 2) {
      if (!space.activeTabId || *space.activeTabId == id) space.activeTabId = members.front();
    } else {
      space.split.reset();
      space.activeTabId.reset();
    }
    return detached;
  }

  if (space.activeTabId == id) {
    space.activeTabId.reset();
    if (shown && detached.visible && !space.tabs.empty()) {
      Tab& neighbour = space.tabs[std::min(position, space.tabs.size() - 1)];
      Show(neighbour, now);
      space.activeTabId = neighbour.id;
      actions.wake.push_back(neighbour.id);
    }
  }
  return detached;
}

template <typename Fn>
bool ForFirstFolder(std::vector<Space>& spaces, std::uint64_t folderId, Fn&& fn) {
  for (auto& space : spaces) {
    for (auto& folder : space.folders) {
      if (folder.id == folderId) {
        fn(folder);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

std::uint64_t BrowserState::AddSpace(std::u16string name) {
  Space space;
  space.id = nextId++;
  space.name = std::move(name);
  spaces.push_back(std::move(space));
  if (activeSpaceId == 0) activeSpaceId = spaces.back().id;
  return spaces.back().id;
}

std::uint64_t BrowserState::AddFolder(std::uint64_t spaceId, std::u16string name) {
  Space* space = FindSpace(spaceId);
  if (!space) return 0;
  Folder folder;
  folder.id = nextId++;
  folder.name = std::move(name);
  space->folders.push_back(std::move(folder));
  return space->folders.back().id;
}

TabId BrowserState::AddTab(std::uint64_t spaceId, std::u16string title, std::u16string url, bool pinned,
                           std::optional<std::uint64_t> folderId) {
  Space* space = FindSpace(spaceId);
  if (!space) return 0;
  Tab tab;
  tab.id = nextId++;
  tab.title = std::move(title);
  tab.url = std::move(url);
  tab.pinned = pinned;
  if (!pinned) tab.folderId = folderId;
  space->tabs.push_back(std::move(tab));
  return space->tabs.back().id;
}

Tab* BrowserState::FindTab(TabId id) {
  return const_cast<Tab*>(std::as_const(*this).FindTab(id));
}

const Tab* BrowserState::FindTab(TabId id) const {
  for (const auto& space : spaces) {
    for (const auto& tab : space.tabs) {
      if (tab.id == id) return &tab;
    }
  }
  return nullptr;
}

Space* BrowserState::FindSpace(std::uint64_t id) {
  return const_cast<Space*>(std::as_const(*this).FindSpace(id));
}

const Space* BrowserState::FindSpace(std::uint64_t id) const {
  if (id == 0) return nullptr;
  for (const auto& space : spaces) {
    if (space.id == id) return &space;
  }
  return nullptr;
}

Space* BrowserState::ActiveSpace() { return FindSpace(activeSpaceId); }
const Space* BrowserState::ActiveSpace() const { return FindSpace(activeSpaceId); }

const SplitView* ShownSplit(const Space& space) {
  return space.split && space.split->tabIds.size() >= kMinSplitTabs ? &*space.split : nullptr;
}

const SplitView* BrowserState::ActiveSplit() const {
  const Space* space = ActiveSpace();
  return space ? ShownSplit(*space) : nullptr;
}

void BrowserState::SetTabTitleAndUrl(TabId id, const std::u16string& title, const std::u16string& url) {
  Tab* tab = FindTab(id);
  if (!tab) return;
  if (!title.empty()) tab->title = title;
  if (!url.empty()) tab->url = url;
}

void BrowserState::TogglePinned(TabId id) {
  Tab* tab = FindTab(id);
  if (!tab) return;
  tab->pinned = !tab->pinned;
  if (tab->pinned) tab->folderId.reset();
}

bool BrowserState::ToggleKeepActive(TabId id) {
  Tab* tab = FindTab(id);
  if (!tab) return false;
  tab->keepActive = !tab->keepActive;
  return true;
}

LifecycleActions BrowserState::ShowTabs(const std::vector<TabId>& ids, SteadyNanos now) {
  LifecycleActions actions;
  Space* space = ActiveSpace();
  if (!space || ids.empty()) return actions;

  const IdSet wanted(ids.begin(), ids.end());
  for (auto& tab : space->tabs) {
    if (tab.visible && !wanted.count(tab.id)) Hide(tab, now);
  }
  std::optional<TabId> first;
  for (auto& tab : space->tabs) {
    if (!wanted.count(tab.id)) continue;
    if (!first) first = tab.id;
    if (tab.state == TabState::Loaded && tab.visible) {
      tab.lastActive = now;
    } else {
      Show(tab, now);
      actions.wake.push_back(tab.id);
    }
  }
  if (first) {
    space->activeTabId = first;
    CollapseLooseFolders(*space);
  }
  return actions;
}

LifecycleActions BrowserState::SwitchSpace(std::uint64_t spaceId, SteadyNanos now) {
  LifecycleActions actions;
  if (spaceId == activeSpaceId) return actions;
  Space* target = FindSpace(spaceId);
  if (!target) return actions;

  if (Space* left = ActiveSpace()) {
    CollapseLooseFolders(*left);
    UnloadAll(*left, actions);
  }
  activeSpaceId = spaceId;

  if (ShownSplit(*target)) {
    const IdSet members(target->split->tabIds.begin(), target->split->tabIds.end());
    for (auto& tab : target->tabs) {
      if (!members.count(tab.id)) continue;
      Show(tab, now);
      actions.wake.push_back(tab.id);
    }
  } else if (target->activeTabId) {
    for (auto& tab : target->tabs) {
      if (tab.id != *target->activeTabId) continue;
      Show(tab, now);
      actions.wake.push_back(tab.id);
      break;
    }
  }
  return actions;
}

LifecycleActions BrowserState::ActivateTab(TabId id, SteadyNanos now) {
  Space* space = ActiveSpace();
  if (space && space->split) {
    if (Contains(space->split->tabIds, id)) {
      CollapseLooseFolders(*space);
      const std::vector<TabId> members = space->split->tabIds;
      LifecycleActions actions = ShowTabs(members, now);
      // The chosen pane is the one commands act on.
      space->activeTabId = id;
      return actions;
    }
    space->split.reset();
  }
  return ShowTabs({id}, now);
}

LifecycleActions BrowserState::GoToTab(TabId id, SteadyNanos now) {
  Space* space = SpaceOfTab(id);
  if (!space) return {};
  LifecycleActions actions;
  if (space->id != activeSpaceId) {
    // The space opens on this tab rather than on the one it showed last.
    if (space->split && !Contains(space->split->tabIds, id)) space->split.reset();
    space->activeTabId = id;
    actions = SwitchSpace(space->id, now);
  }
  const LifecycleActions shown = ActivateTab(id, now);
  actions.wake.insert(actions.wake.end(), shown.wake.begin(), shown.wake.end());
  const Tab& tab = *FindTab(id);
  if (tab.folderId && !tab.pinned) {
    ForFirstFolder(spaces, *tab.folderId, [](Folder& folder) { folder.expanded = true; });
  }
  return actions;
}

LifecycleActions BrowserState::JoinTabsAsSplit(const std::vector<TabId>& ids, SteadyNanos now) {
  Space* space = ActiveSpace();
  if (!space) return {};
  std::vector<TabId> members;
  IdSet seen;
  for (TabId id : ids) {
    if (seen.insert(id).second && IsTabOf(*space, id)) members.push_back(id);
  }
  if (members.size() >= kMinSplitTabs) {
    const auto orientation = space->split ? space->split->orientation : SplitOrientation::Horizontal;
    space->split = SplitView{members, orientation};
    return ShowTabs(members, now);
  }
  if (members.size() == 1) return ActivateTab(members.front(), now);
  return {};
}

LifecycleActions BrowserState::SplitWith(TabId id, SplitOrientation orientation, bool atFront, SteadyNanos now) {
  Space* space = ActiveSpace();
  if (!space || !IsTabOf(*space, id)) return {};

  std::vector<TabId> members;
  if (ShownSplit(*space)) {
    members = space->split->tabIds;
    Erase(members, id);
  } else if (space->activeTabId && *space->activeTabId != id) {
    members.push_back(*space->activeTabId);
  }
  if (members.empty()) return ActivateTab(id, now);

  if (atFront) {
    members.insert(members.begin(), id);
  } else {
    members.push_back(id);
  }
  space->split = SplitView{members, orientation};
  return ShowTabs(members, now);
}

bool BrowserState::ToggleSplitOrientation() {
  Space* space = ActiveSpace();
  if (!space || !space->split) return false;
  auto& orientation = space->split->orientation;
  orientation = orientation == SplitOrientation::Horizontal ? SplitOrientation::Vertical
                                                            : SplitOrientation::Horizontal;
  return true;
}

LifecycleActions BrowserState::UndoSplit(SteadyNanos now) {
  Space* space = ActiveSpace();
  if (!space || !space->split) return {};
  std::optional<TabId> keep = space->activeTabId;
  if (!keep && !space->split->tabIds.empty()) keep = space->split->tabIds.front();
  space->split.reset();
  if (!keep) return {};
  return ShowTabs({*keep}, now);
}

LifecycleActions BrowserState::CloseTab(TabId id, SteadyNanos now) {
  LifecycleActions actions;
  Space* space = ActiveSpace();
  if (!space) return actions;
  const auto it = std::find_if(space->tabs.begin(), space->tabs.end(), [id](const Tab& t) { return t.id == id; });
  if (it == space->tabs.end()) return actions;
  const auto position = static_cast<std::size_t>(it - space->tabs.begin());
  const std::optional<Tab> closed = Detach(*space, id, true, now, actions);
  if (closed->state != TabState::Unloaded) actions.unload.insert(actions.unload.begin(), id);
  closedTabs.push_back({space->id, position, closed->title, closed->url, closed->pinned, closed->folderId});
  if (closedTabs.size() > kClosedTabMemory) closedTabs.erase(closedTabs.begin());
  return actions;
}

LifecycleActions BrowserState::ReopenClosedTab(SteadyNanos now) {
  if (closedTabs.empty()) return {};
  Space* space = FindSpace(closedTabs.back().spaceId);
  if (!space) space = ActiveSpace();
  if (!space) return {};
  ClosedTab closed = std::move(closedTabs.back());
  closedTabs.pop_back();
  Tab tab;
  tab.id = nextId++;
  tab.title = std::move(closed.title);
  tab.url = std::move(closed.url);
  tab.pinned = closed.pinned;
  if (closed.folderId && HasFolder(*space, *closed.folderId)) tab.folderId = closed.folderId;
  const auto at = std::min(closed.position, space->tabs.size());
  space->tabs.insert(space->tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(tab));
  const TabId id = space->tabs[at].id;
  if (space->id == activeSpaceId) return ActivateTab(id, now);
  space->split.reset();
  space->activeTabId = id;
  return SwitchSpace(space->id, now);
}

Space* BrowserState::SpaceOfTab(TabId id) {
  for (auto& space : spaces) {
    if (IsTabOf(space, id)) return &space;
  }
  return nullptr;
}

Space* BrowserState::SpaceOfFolder(std::uint64_t folderId) {
  for (auto& space : spaces) {
    if (HasFolder(space, folderId)) return &space;
  }
  return nullptr;
}

bool BrowserState::RenameSpace(std::uint64_t spaceId, std::u16string name) {
  Space* space = FindSpace(spaceId);
  if (!space || name.empty()) return false;
  space->name = std::move(name);
  return true;
}

std::optional<LifecycleActions> BrowserState::DeleteSpace(std::uint64_t spaceId, SteadyNanos now) {
  const auto it = std::find_if(spaces.begin(), spaces.end(), [spaceId](const Space& s) { return s.id == spaceId; });
  if (it == spaces.end() || spaces.size() < 2) return std::nullopt;
  LifecycleActions actions;
  if (spaceId == activeSpaceId) {
    const Space& neighbour = it + 1 != spaces.end() ? *(it + 1) : *(it - 1);
    actions = SwitchSpace(neighbour.id, now);
  } else {
    UnloadAll(*it, actions);
  }
  spaces.erase(std::find_if(spaces.begin(), spaces.end(), [spaceId](const Space& s) { return s.id == spaceId; }));
  return actions;
}

bool BrowserState::MoveSpace(std::uint64_t spaceId, std::size_t to) {
  const auto it = std::find_if(spaces.begin(), spaces.end(), [spaceId](const Space& s) { return s.id == spaceId; });
  if (it == spaces.end()) return false;
  Space moved = std::move(*it);
  spaces.erase(it);
  const auto at = std::min(to, spaces.size());
  spaces.insert(spaces.begin() + static_cast<std::ptrdiff_t>(at), std::move(moved));
  return true;
}

bool BrowserState::RenameFolder(std::uint64_t folderId, std::u16string name) {
  if (name.empty()) return false;
  return ForFirstFolder(spaces, folderId, [&name](Folder& folder) { folder.name = std::move(name); });
}

bool BrowserState::DeleteFolder(std::uint64_t folderId) {
  Space* space = SpaceOfFolder(folderId);
  if (!space) return false;
  for (auto& tab : space->tabs) {
    if (tab.folderId == folderId) tab.folderId.reset();
  }
  std::erase_if(space->folders, [folderId](const Folder& f) { return f.id == folderId; });
  return true;
}

LifecycleActions BrowserState::MoveTabToSpace(TabId id, std::uint64_t spaceId, SteadyNanos now) {
  LifecycleActions actions;
  Space* from = SpaceOfTab(id);
  Space* to = FindSpace(spaceId);
  if (!from || !to || from == to) return actions;
  std::optional<Tab> tab = Detach(*from, id, from->id == activeSpaceId, now, actions);
  if (tab->state != TabState::Unloaded) actions.unload.insert(actions.unload.begin(), id);
  tab->state = TabState::Unloaded;
  tab->visible = false;
  tab->folderId.reset();
  to->tabs.push_back(std::move(*tab));
  return actions;
}

bool BrowserState::MoveTabToFolder(TabId id, std::optional<std::uint64_t> folderId) {
  Space* space = SpaceOfTab(id);
  if (!space || (folderId && !HasFolder(*space, *folderId))) return false;
  Tab& tab = *std::find_if(space->tabs.begin(), space->tabs.end(), [id](const Tab& t) { return t.id == id; });
  if (folderId) tab.pinned = false;
  tab.folderId = folderId;
  return true;
}

bool BrowserState::MoveTabNextTo(TabId id, TabId target, bool after) {
  Space* space = SpaceOfTab(id);
  if (!space || id == target || !IsTabOf(*space, target)) return false;
  auto& tabs = space->tabs;
  const auto from = std::find_if(tabs.begin(), tabs.end(), [id](const Tab& t) { return t.id == id; });
  Tab moved = std::move(*from);
  tabs.erase(from);
  auto at = std::find_if(tabs.begin(), tabs.end(), [target](const Tab& t) { return t.id == target; });
  moved.pinned = at->pinned;
  moved.folderId = at->folderId;
  if (after) ++at;
  tabs.insert(at, std::move(moved));
  return true;
}

bool BrowserState::ToggleFolderExpanded(std::uint64_t folderId) {
  return ForFirstFolder(spaces, folderId, [](Folder& folder) {
    if (folder.expandedPinned) {
      folder.expandedPinned = false;
      folder.expanded = false;
    } else {
      folder.expanded = !folder.expanded;
    }
  });
}

bool BrowserState::ToggleFolderExpandedPinned(std::uint64_t folderId) {
  return ForFirstFolder(spaces, folderId, [](Folder& folder) {
    folder.expanded = false;
    folder.expandedPinned = !folder.expandedPinned;
  });
}

LifecycleActions BrowserState::EvaluateLifecycle(SteadyNanos now, const LifecycleSettings& s) {
  LifecycleActions actions;
  Space* space = ActiveSpace();
  if (!space) return actions;
  for (auto& tab : space->tabs) {
    if (tab.visible || tab.state == TabState::Unloaded || tab.keepActive) continue;
    const std::int64_t idle = (now - tab.lastActive) / 1'000'000'000;
    // Unloading is tested first, so a tab idle past both limits skips light sleep.
    if ((!tab.pinned || s.pinsAllowUnload) && s.unloadSeconds > 0 && idle >= s.unloadSeconds) {
      tab.state = TabState::Unloaded;
      actions.unload.push_back(tab.id);
      continue;
    }
    if ((!tab.pinned || s.pinsAllowLightSleep) && tab.state == TabState::Loaded && s.lightSleepSeconds > 0 &&
        idle >= s.lightSleepSeconds) {
      tab.state = TabState::LightSleep;
      actions.lightSleep.push_back(tab.id);
    }
  }
  return actions;
}

LifecycleActions BrowserState::UnloadSpaceTabs() {
  LifecycleActions actions;
  Space* space = ActiveSpace();
  if (!space) return actions;
  UnloadAll(*space, actions);
  space->activeTabId.reset();
  space->split.reset();
  return actions;
}

}  // namespace zelm
