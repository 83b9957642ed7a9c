// The browsing model: spaces, folders, tabs, split views and settings, with
// the operations that decide which tabs are shown, sleeping or unloaded.
// The model never touches a window or a web view: operations that change
// what is shown return LifecycleActions for the web host to carry out.
#pragma once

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

  LifecycleSettings Lifecycle() const {
    return {lightSleepSeconds, unloadSeconds, pinsAllowLightSleep, pinsAllowUnload};
  }
};

inline constexpr std::int32_t kMinSidebarWidth = 56;
inline constexpr std::int32_t kMaxSidebarWidth = 420;
inline constexpr std::int32_t kMinBarHeight = 36;
inline constexpr std::int32_t kMaxBarHeight = 84;

struct LifecycleActions {
  std::vector<TabId> lightSleep;
  std::vector<TabId> unload;
  std::vector<TabId> wake;

  bool Empty() const { return lightSleep.empty() && unload.empty() && wake.empty(); }
  bool operator==(const LifecycleActions&) const = default;
};

struct BrowserState {
  std::uint64_t nextId = 1;
  std::uint64_t activeSpaceId = 0;
  std::vector<Space> spaces;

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

  void SetTabTitleAndUrl(TabId id, const std::u16string& title, const std::u16string& url);
  void TogglePinned(TabId id);

  LifecycleActions ShowTabs(const std::vector<TabId>& ids, SteadyNanos now);
  LifecycleActions SwitchSpace(std::uint64_t spaceId, SteadyNanos now);
  LifecycleActions ActivateTab(TabId id, SteadyNanos now);
  LifecycleActions JoinTabsAsSplit(const std::vector<TabId>& ids, SteadyNanos now);
  LifecycleActions SplitWith(TabId id, SplitOrientation orientation, bool atFront, SteadyNanos now);
  bool ToggleSplitOrientation();
  LifecycleActions UndoSplit(SteadyNanos now);
  LifecycleActions CloseTab(TabId id, SteadyNanos now);
  bool ToggleFolderExpanded(std::uint64_t folderId);
  bool ToggleFolderExpandedPinned(std::uint64_t folderId);
  // The idle rule: hidden tabs of the active space that have idled long
  // enough are put into light sleep or unloaded.
  LifecycleActions EvaluateLifecycle(SteadyNanos now, const LifecycleSettings& settings);
  LifecycleActions UnloadSpaceTabs();
};

}  // namespace zelm
