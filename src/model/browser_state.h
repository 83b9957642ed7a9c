// The browsing model: spaces, folders, tabs, split views and settings, with
// the operations that decide which tabs are shown, sleeping or unloaded.
// The model never touches a window or a web view: operations that change
// what is shown return LifecycleActions for the web host to carry out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelm {

using TabId = std::uint64_t;
// Monotonic clock reading in nanoseconds; only differences are meaningful.
using SteadyNanos = std::int64_t;

enum class TabState : std::int32_t { Unloaded = 0, LightSleep = 1, Loaded = 2 };
enum class SplitOrientation : std::int32_t { Horizontal = 0, Vertical = 1 };
enum class Theme : std::int32_t { Light = 0, Dark = 1 };
enum class TabBarPosition : std::int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

struct Tab {
  TabId id = 0;
  std::u16string title;
  std::u16string url;
  bool pinned = false;
  std::optional<std::uint64_t> folderId;
  TabState state = TabState::Unloaded;
  SteadyNanos lastActive = 0;
  bool visible = false;
  // "Manter ativa": the user wants the page kept as it runs. The idle rule
  // neither puts it to sleep nor unloads it, and no memory rule discards it;
  // leaving its space or closing it still unloads it.
  bool keepActive = false;
};

struct Folder {
  std::uint64_t id = 0;
  std::u16string name;
  bool expanded = false;        // run-time only
  bool expandedPinned = false;  // saved
};

struct SplitView {
  std::vector<TabId> tabIds;  // pane order: leftmost or topmost first
  SplitOrientation orientation = SplitOrientation::Horizontal;
};

// A split needs two or more tabs: with fewer, a space shows its active tab
// alone (the split it keeps may fill up again), and joining fewer makes
// none.
constexpr std::size_t kMinSplitTabs = 2;

struct Space;
// The split the space shows, null when it shows none (see kMinSplitTabs).
const SplitView* ShownSplit(const Space& space);

struct Space {
  std::uint64_t id = 0;
  std::u16string name;
  std::vector<Folder> folders;
  std::vector<Tab> tabs;  // one list for pinned, foldered and loose tabs
  std::optional<TabId> activeTabId;
  std::optional<SplitView> split;
};

struct LifecycleSettings {
  std::int32_t lightSleepSeconds = 180;
  std::int32_t unloadSeconds = 600;
  bool pinsAllowLightSleep = true;
  bool pinsAllowUnload = false;
};

struct AppSettings {
  bool ultraLightMode = true;
  bool adblockEnabled = true;
  bool persistTabsOutsideFolders = true;
  Theme theme = Theme::Light;
  TabBarPosition tabBarPosition = TabBarPosition::Left;
  bool sidebarVisible = true;
  std::int32_t sidebarWidth = 244;
  std::int32_t horizontalBarHeight = 42;
  std::int32_t lightSleepSeconds = 180;
  std::int32_t unloadSeconds = 600;
  bool pinsAllowLightSleep = true;
  bool pinsAllowUnload = false;
  // Below this share of the machine's memory still available, hidden tabs
  // are discarded, the least recently used first; 0 turns it off, 100
  // discards them whatever is free.
  std::int32_t memoryPressurePercent = 15;
  // The folder the last page or PDF was saved in (UTF-16, as typed in the
  // dialog); empty until one was, and the dialogs then start in the
  // download folder.
  std::u16string saveFolder;
  // When more than hiddenPageBudget hidden tabs hold a live page, the least
  // recently used of them are discarded until no more do. Off, hidden tabs
  // keep their pages until the idle rule or memory pressure acts.
  bool hiddenPageBudgetEnabled = true;
  std::int32_t hiddenPageBudget = 6;

  LifecycleSettings Lifecycle() const {
    return {lightSleepSeconds, unloadSeconds, pinsAllowLightSleep, pinsAllowUnload};
  }
};

inline constexpr std::int32_t kMinSidebarWidth = 56;
inline constexpr std::int32_t kMaxSidebarWidth = 420;
inline constexpr std::int32_t kMinBarHeight = 36;
inline constexpr std::int32_t kMaxBarHeight = 84;
inline constexpr std::int32_t kMinHiddenPageBudget = 1;
inline constexpr std::int32_t kMaxHiddenPageBudget = 100;

struct LifecycleActions {
  std::vector<TabId> lightSleep;
  std::vector<TabId> unload;
  std::vector<TabId> wake;

  bool Empty() const { return lightSleep.empty() && unload.empty() && wake.empty(); }
  bool operator==(const LifecycleActions&) const = default;
};

// A closed tab as it is remembered for reopening: what it showed and where
// it stood (its space, its group and its place in the space's list).
struct ClosedTab {
  std::uint64_t spaceId = 0;
  std::size_t position = 0;
  std::u16string title;
  std::u16string url;
  bool pinned = false;
  std::optional<std::uint64_t> folderId;
};

inline constexpr std::size_t kClosedTabMemory = 25;

struct BrowserState {
  std::uint64_t nextId = 1;
  std::uint64_t activeSpaceId = 0;
  std::vector<Space> spaces;
  // The most recently closed tabs, newest last; kept for the process only
  // (never saved), so a private window forgets them with the window.
  std::vector<ClosedTab> closedTabs;

  std::uint64_t AddSpace(std::u16string name);
  std::uint64_t AddFolder(std::uint64_t spaceId, std::u16string name);
  TabId AddTab(std::uint64_t spaceId, std::u16string title, std::u16string url, bool pinned,
               std::optional<std::uint64_t> folderId = std::nullopt);

  Tab* FindTab(TabId id);
  const Tab* FindTab(TabId id) const;
  Space* FindSpace(std::uint64_t id);
  const Space* FindSpace(std::uint64_t id) const;
  Space* ActiveSpace();
  const Space* ActiveSpace() const;
  // The active space's shown split (see ShownSplit); null when none.
  const SplitView* ActiveSplit() const;

  void SetTabTitleAndUrl(TabId id, const std::u16string& title, const std::u16string& url);
  void TogglePinned(TabId id);
  // False when no tab has the id.
  bool ToggleKeepActive(TabId id);

  LifecycleActions ShowTabs(const std::vector<TabId>& ids, SteadyNanos now);
  LifecycleActions SwitchSpace(std::uint64_t spaceId, SteadyNanos now);
  LifecycleActions ActivateTab(TabId id, SteadyNanos now);
  // Shows a tab of any space: switches to its space first and opens its
  // folder, so the list shows what is shown.
  LifecycleActions GoToTab(TabId id, SteadyNanos now);
  LifecycleActions JoinTabsAsSplit(const std::vector<TabId>& ids, SteadyNanos now);
  LifecycleActions SplitWith(TabId id, SplitOrientation orientation, bool atFront, SteadyNanos now);
  bool ToggleSplitOrientation();
  LifecycleActions UndoSplit(SteadyNanos now);
  LifecycleActions CloseTab(TabId id, SteadyNanos now);
  // Brings back the most recently closed tab in its space and place (the
  // active space when its own is gone) and shows it; empty without one.
  LifecycleActions ReopenClosedTab(SteadyNanos now);

  // Spaces and folders the user makes. Names are used as given but never
  // empty; unknown ids change nothing and return false (or 0).
  bool RenameSpace(std::uint64_t spaceId, std::u16string name);
  // The last space is never deleted (no value). Deleting the active space
  // moves to its neighbour; the deleted space's web views are released.
  std::optional<LifecycleActions> DeleteSpace(std::uint64_t spaceId, SteadyNanos now);
  // Puts the space at index `to` of the space list (clamped).
  bool MoveSpace(std::uint64_t spaceId, std::size_t to);
  bool RenameFolder(std::uint64_t folderId, std::u16string name);
  // The folder's tabs stay in the space as loose tabs, in their order.
  bool DeleteFolder(std::uint64_t folderId);
  Space* SpaceOfTab(TabId id);
  Space* SpaceOfFolder(std::uint64_t folderId);

  // Moves a tab to the end of another space's loose tabs. A tab leaving the
  // active space is hidden and unloaded (a space that is not shown keeps no
  // web views), and the space shows a neighbour when it was the shown one.
  LifecycleActions MoveTabToSpace(TabId id, std::uint64_t spaceId, SteadyNanos now);
  // Into a folder of the tab's own space, or out of any (no value); a
  // pinned tab is unpinned to go into a folder.
  bool MoveTabToFolder(TabId id, std::optional<std::uint64_t> folderId);
  // Reorders within a space: the tab takes the place of `target` and joins
  // its group (pinned, the same folder or loose), before it or after it.
  bool MoveTabNextTo(TabId id, TabId target, bool after);

  bool ToggleFolderExpanded(std::uint64_t folderId);
  bool ToggleFolderExpandedPinned(std::uint64_t folderId);
  // The idle rule: hidden tabs of the active space that have idled long
  // enough are put into light sleep or unloaded; tabs kept active never are.
  LifecycleActions EvaluateLifecycle(SteadyNanos now, const LifecycleSettings& settings);
  LifecycleActions UnloadSpaceTabs();
};

}  // namespace zelm
