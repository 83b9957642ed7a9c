// Carrying out the model's lifecycle decisions on the web views: hidden
// tabs are put into light sleep (hidden, memory target low, suspended) or
// unloaded (controller closed), shown tabs are resumed or created.
#include <algorithm>
#include <utility>

#include "base/decimal_text.h"
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::ApplyLifecycle(const LifecycleActions& actions) {
  SyncSplitToHost();
  for (TabId id : actions.unload) UnloadTab(id);
  for (TabId id : actions.lightSleep) LightSleepTab(id);
  // Entries of tabs that no longer exist are hidden here, not closed; they
  // go when their id is unloaded.
  for (auto& [id, entry] : entries) {
    const Tab* tab = model_.FindTab(id);
    const bool wanted = tab != nullptr && tab->visible;
    if (wanted == entry.visible) continue;
    entry.visible = wanted;
    // A crashed page stays hidden behind its card when its tab is shown.
    if (entry.controller) entry.controller->SetIsVisible(wanted && !entry.crashed);
  }
  for (TabId id : actions.wake) {
    if (const Tab* tab = model_.FindTab(id)) WakeTab(id, tab->url);
  }
  LayoutWebViews();
  SyncSplitToHost();
  if (onRepaint) onRepaint();
}

bool WebViewHost::LifecycleTick(SteadyNanos now, const LifecycleSettings& settings) {
  const LifecycleActions actions = model_.EvaluateLifecycle(now, settings);
  if (actions.lightSleep.empty() && actions.unload.empty()) return false;
  ApplyLifecycle(actions);
  return true;
}

void WebViewHost::LightSleepTab(TabId id) {
  const auto it = entries.find(id);
  if (it == entries.end()) return;
  WebViewEntry& entry = it->second;
  entry.visible = false;
  if (entry.controller) entry.controller->SetIsVisible(false);
  if (entry.webView) {
    if (WebViewMemoryTarget* target = entry.webView->QueryMemoryTarget()) {
      target->SetMemoryUsageTargetLevel(MemoryUsageTargetLevel::Low);
    }
    if (WebViewSuspension* suspension = entry.webView->QuerySuspension()) {
      suspension->TrySuspend([this, id](bool suspended) { OnSuspendCompleted(id, suspended); });
    }
  }
  Status(u"Tab " + DecimalText(id) + u" entered light sleep");
}

void WebViewHost::OnSuspendCompleted(TabId id, bool suspended) {
  const auto it = entries.find(id);
  if (it != entries.end() && suspended) it->second.suspended = true;
}

void WebViewHost::WakeTab(TabId id, const std::u16string& url) {
  const auto it = entries.find(id);
  if (it == entries.end()) {
    if (creating.contains(id)) return;  // its web view is already on its way
    const std::uint64_t wake = ++wakeCount_;
    creating[id] = wake;
    EnsureEnvironment([this, id, url, wake] { CreateControllerForTab(id, url, wake); });
    return;
  }
  // Also for a web view that was only hidden, never suspended.
  WebViewEntry& entry = it->second;
  if (entry.webView) {
    if (WebViewSuspension* suspension = entry.webView->QuerySuspension()) suspension->Resume();
    if (WebViewMemoryTarget* target = entry.webView->QueryMemoryTarget()) {
      target->SetMemoryUsageTargetLevel(MemoryUsageTargetLevel::Normal);
    }
  }
  entry.suspended = false;
  entry.discarded = false;
  entry.visible = true;
  if (entry.controller) entry.controller->SetIsVisible(!entry.crashed);
  LayoutWebViews();
  Status(u"Resumed tab " + DecimalText(id));
}

bool WebViewHost::RelieveMemoryPressure(const SystemMemory& memory, std::int32_t thresholdPercent) {
  if (!IsShortOfMemory(memory, thresholdPercent)) return false;
  std::vector<std::pair<SteadyNanos, TabId>> sleepers;  // by last use
  for (const auto& [id, entry] : entries) {
    const Tab* tab = model_.FindTab(id);
    if (tab == nullptr || tab->state != TabState::LightSleep || entry.visible || entry.discarded ||
        entry.webView == nullptr) {
      continue;
    }
    sleepers.emplace_back(tab->lastActive, id);
  }
  std::sort(sleepers.begin(), sleepers.end());
  for (const auto& [lastUse, id] : sleepers) {
    WebViewEntry& entry = entries.at(id);
    WebViewSuspension* suspension = entry.webView->QuerySuspension();
    if (suspension == nullptr || !suspension->Discard()) continue;
    entry.discarded = true;
    entry.suspended = false;
    Status(u"Tab " + DecimalText(id) + u" discarded: memory is low");
    return true;
  }
  return false;
}

void WebViewHost::SyncSplitToHost() {
  const Space* space = model_.ActiveSpace();
  if (space != nullptr && space->split && space->split->tabIds.size() >= 2) {
    splitTabs = space->split->tabIds;
    splitOrientation = static_cast<std::int32_t>(space->split->orientation);
  } else {
    splitTabs.clear();
    splitOrientation = 0;
  }
  LayoutWebViews();
}

}  // namespace zelm
