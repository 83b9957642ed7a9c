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

bool HasShownSplit(const Space& space) { return space.split && space.split->tabIds.size() >= 2; }

bool Contains(const std::vector<TabId>& ids, TabId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

void Erase(std::vector<TabId>& ids, TabId id) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); }

bool IsTabOf(const Space& space, TabId id) {
  return std::any_of(space.tabs.begin(), space.tabs.end(), [id](const Tab& t) { return t.id == id; });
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

  if (HasShownSplit(*target)) {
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
      return ShowTabs(members, now);
    }
    space->split.reset();
  }
  return ShowTabs({id}, now);
}

LifecycleActions BrowserState::JoinTabsAsSplit(const std::vector<TabId>& ids, SteadyNanos now) {
  Space* space = ActiveSpace();
  if (!space) return {};
  std::vector<TabId> members;
  IdSet seen;
  for (TabId id : ids) {
    if (seen.insert(id).second && IsTabOf(*space, id)) members.push_back(id);
  }
  if (members.size() >= 2) {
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
  if (HasShownSplit(*space)) {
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

  const bool wasVisible = it->visible;
  const auto position = static_cast<std::size_t>(it - space->tabs.begin());
  if (it->state != TabState::Unloaded) actions.unload.push_back(id);
  space->tabs.erase(it);

  if (space->split && Contains(space->split->tabIds, id)) {
    auto& members = space->split->tabIds;
    Erase(members, id);
    if (members.size() == 1) {
      const TabId survivor = members.front();
      space->split.reset();
      space->activeTabId = survivor;
      for (auto& tab : space->tabs) {
        if (tab.id == survivor) {
          if (!(tab.state == TabState::Loaded && tab.visible)) actions.wake.push_back(tab.id);
          Show(tab, now);
        } else if (tab.visible) {
          Hide(tab, now);
        }
      }
    } else if (members.size() >= 2) {
      if (!space->activeTabId || *space->activeTabId == id) space->activeTabId = members.front();
    } else {
      space->split.reset();
      space->activeTabId.reset();
    }
    return actions;
  }

  if (space->activeTabId == id) {
    space->activeTabId.reset();
    if (wasVisible && !space->tabs.empty()) {
      Tab& neighbour = space->tabs[std::min(position, space->tabs.size() - 1)];
      Show(neighbour, now);
      space->activeTabId = neighbour.id;
      actions.wake.push_back(neighbour.id);
    }
  }
  return actions;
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
    if (tab.visible || tab.state == TabState::Unloaded) continue;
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
