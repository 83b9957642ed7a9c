// Carrying out the model's lifecycle decisions on the pages: hidden
// tabs are put into light sleep (hidden and frozen) or unloaded (page
// closed), shown tabs are thawed or created.
#include <algorithm>
#include <utility>

#include "web/status_texts.h"
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::ApplyLifecycle(const LifecycleActions& actions) {
  for (TabId id : actions.unload) UnloadTab(id);
  for (TabId id : actions.lightSleep) LightSleepTab(id);
  // Entries of tabs that no longer exist are hidden here, not closed; they
  // go when their id is unloaded.
  for (auto& [id, entry] : entries_) {
    const Tab* tab = model_.FindTab(id);
    const bool wanted = tab != nullptr && tab->visible;
    if (wanted == entry.visible) continue;
    entry.visible = wanted;
    // A crashed page stays hidden behind its card when its tab is shown.
    entry.page->SetVisible(wanted && !entry.crashed);
  }
  for (TabId id : actions.wake) {
    if (const Tab* tab = model_.FindTab(id)) WakeTab(id, tab->url);
  }
  LayoutWebViews();
  if (onRepaint) onRepaint();
}

bool WebViewHost::LifecycleTick(SteadyNanos now, const LifecycleSettings& settings) {
  const LifecycleActions actions = model_.EvaluateLifecycle(now, settings);
  if (actions.lightSleep.empty() && actions.unload.empty()) return false;
  ApplyLifecycle(actions);
  return true;
}

void WebViewHost::LightSleepTab(TabId id) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) return;
  Entry& entry = it->second;
  entry.visible = false;
  entry.page->SetVisible(false);
  entry.page->Freeze([this, id](bool frozen) { OnSuspendCompleted(id, frozen); });
  Status(texts::TabLightSleep(id));
}

void WebViewHost::OnSuspendCompleted(TabId id, bool suspended) {
  const auto it = entries_.find(id);
  if (it != entries_.end() && suspended) it->second.suspended = true;
}

void WebViewHost::WakeTab(TabId id, const std::u16string& url) {
  const auto it = entries_.find(id);
  if (it == entries_.end()) {
    if (creating_.contains(id)) return;  // its page is already on its way
    const std::uint64_t wake = ++wakeCount_;
    creating_[id] = wake;
    EnsureEnvironment([this, id, url, wake] { CreatePageForTab(id, url, wake); });
    return;
  }
  // Also for a page that was only hidden, never frozen.
  Entry& entry = it->second;
  entry.page->Thaw();
  entry.suspended = false;
  entry.discarded = false;
  entry.typing = false;
  entry.visible = true;
  entry.page->SetVisible(!entry.crashed);
  LayoutWebViews();
  Status(texts::TabResumed(id));
}

std::size_t WebViewHost::HiddenLivePages() const {
  return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& item) {
    const Entry& entry = item.second;
    return !entry.visible && !entry.discarded && !entry.crashed;
  }));
}

std::vector<TabId> WebViewHost::DiscardCandidates() const {
  std::vector<std::pair<SteadyNanos, TabId>> hidden;  // by last use
  for (const auto& [id, entry] : entries_) {
    const Tab* tab = model_.FindTab(id);
    if (tab == nullptr || tab->state == TabState::Unloaded || entry.visible || entry.discarded || entry.crashed ||
        entry.firstLoadPending) {
      continue;
    }
    if (tab->keepActive || entry.typing || entry.page->IsAudible()) continue;
    hidden.emplace_back(tab->lastActive, id);
  }
  std::sort(hidden.begin(), hidden.end());
  std::vector<TabId> ids;
  ids.reserve(hidden.size());
  for (const auto& [lastUse, id] : hidden) ids.push_back(id);
  return ids;
}

bool WebViewHost::DiscardPage(TabId id) {
  Entry& entry = entries_.at(id);
  if (!entry.page->Discard()) return false;
  entry.discarded = true;
  entry.suspended = false;
  return true;
}

bool WebViewHost::RelieveMemoryPressure(const SystemMemory& memory, std::int32_t thresholdPercent) {
  if (!IsShortOfMemory(memory, thresholdPercent)) return false;
  for (TabId id : DiscardCandidates()) {
    if (!DiscardPage(id)) continue;
    Status(texts::TabDiscarded(id));
    return true;
  }
  return false;
}

std::vector<TabId> WebViewHost::DiscardBeyondBudget(std::size_t budget) {
  std::vector<TabId> discarded;
  std::size_t live = HiddenLivePages();
  if (live <= budget) return discarded;
  for (TabId id : DiscardCandidates()) {
    if (live <= budget) break;
    if (!DiscardPage(id)) continue;
    --live;
    discarded.push_back(id);
    Status(texts::TabDiscardedBeyondBudget(id, budget));
  }
  return discarded;
}

}  // namespace zelm
