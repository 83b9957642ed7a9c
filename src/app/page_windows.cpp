#include "app/page_windows.h"

#include "app/script_dialogs.h"

#include <algorithm>
#include <utility>

namespace zelm {

std::optional<std::size_t> NewTabPosition(const Space& space, TabId opener,
                                          const std::unordered_map<TabId, TabId>& openerOf) {
  const auto& tabs = space.tabs;
  const auto it = std::find_if(tabs.begin(), tabs.end(), [opener](const Tab& t) { return t.id == opener; });
  if (it == tabs.end()) return std::nullopt;
  std::size_t position = static_cast<std::size_t>(it - tabs.begin()) + 1;
  while (position < tabs.size()) {
    const auto parent = openerOf.find(tabs[position].id);
    if (parent == openerOf.end() || parent->second != opener) break;
    ++position;
  }
  return position;
}

PageWindows::PageWindows(PageWindowsSetup setup) : setup_(std::move(setup)) {}

void PageWindows::Attach() {
  setup_.host.onNewWindow = [this](TabId opener, NewWindowRequest& request) { OnNewWindow(opener, request); };
  setup_.host.onPageCloseRequested = [this](TabId tab) { OnCloseRequested(tab); };
  // A link opened in a new tab whose address is a file leaves that tab
  // blank; it closes, and the page with the link is shown again.
  setup_.host.onDownloadLeftPageBlank = [this](TabId tab) {
    if (openerOf_.contains(tab)) OnCloseRequested(tab);
  };
  setup_.host.onScriptDialog = [this](TabId tab, const ScriptDialog& dialog) { return OnScriptDialog(tab, dialog); };
}

TabId PageWindows::OnNewWindow(TabId opener, NewWindowRequest& request) {
  // Pop-ups no click or key started stay blocked, whatever the engine let through.
  if (!request.userInitiated || !request.open) return 0;
  BrowserState& state = setup_.state;
  Space* space = state.ActiveSpace();
  // A space that is not shown keeps no pages, so a request from one is stale.
  if (!space) return 0;
  const std::optional<std::size_t> position = NewTabPosition(*space, opener, openerOf_);
  if (!position) return 0;
  // Made before the tab: a page that cannot be made leaves nothing behind.
  std::unique_ptr<WebPage> page = request.open();
  if (!page) return 0;

  const TabId added = state.AddTab(space->id, request.url, request.url, false);
  // AddTab put it last; it moves into place.
  auto& tabs = space->tabs;
  std::rotate(tabs.begin() + static_cast<std::ptrdiff_t>(*position), tabs.end() - 1, tabs.end());
  openerOf_[added] = opener;
  std::erase_if(openerOf_, [&state](const auto& link) { return state.FindTab(link.first) == nullptr; });

  const SteadyNanos now = setup_.clock();
  if (request.background) {
    // Loading behind the page like any hidden tab, so the idle rule puts
    // it to sleep and unloads it in its time.
    Tab& tab = *state.FindTab(added);
    tab.state = TabState::Loaded;
    tab.lastActive = now;
    setup_.host.AdoptWebView(added, std::move(page));
  } else {
    setup_.host.AdoptWebView(added, std::move(page));
    setup_.applyLifecycle(state.ActivateTab(added, now));
  }
  setup_.structureChanged();
  return added;
}

void PageWindows::OnCloseRequested(TabId tab) {
  // A sign-in page that closes itself sends the user back to the page that
  // opened it, not to whichever tab follows in the list.
  const Space* space = setup_.state.ActiveSpace();
  const auto opener = openerOf_.find(tab);
  if (space && space->activeTabId == tab && opener != openerOf_.end() &&
      setup_.state.SpaceOfTab(opener->second) == space) {
    setup_.applyLifecycle(setup_.state.ActivateTab(opener->second, setup_.clock()));
  }
  closing_.erase(tab);
  closingNow_ = tab;
  setup_.closeTab(tab);
  closingNow_ = 0;
  openerOf_.erase(tab);
  std::erase_if(openerOf_, [tab](const auto& link) { return link.second == tab; });
  RunQueuedCloses(tab);
}

bool PageWindows::QueueCloseAfter(TabId tab) {
  if (!closing_.contains(tab) || (queuedAfter_ != 0 && queuedAfter_ != tab)) return false;
  queuedAfter_ = tab;
  ++queuedCloses_;
  return true;
}

void PageWindows::RunQueuedCloses(TabId closed) {
  if (closed != queuedAfter_) return;
  queuedAfter_ = 0;
  for (int left = std::exchange(queuedCloses_, 0); left > 0; --left) {
    const Space* space = setup_.state.ActiveSpace();
    if (!space || !space->activeTabId) return;
    const TabId shown = *space->activeTabId;
    setup_.closeTab(shown);
    // That page is asked too: the closes still queued wait for its answer.
    if (closing_.contains(shown) && left > 1) {
      queuedAfter_ = shown;
      queuedCloses_ = left - 1;
      return;
    }
  }
}

bool PageWindows::AskToClose(TabId tab) {
  if (tab == closingNow_) return false;
  if (closing_.contains(tab)) return true;  // asked already; its answer is on its way
  if (!setup_.host.RequestPageClose(tab)) return false;
  closing_[tab] = setup_.clock();
  return true;
}

ScriptDialogAnswer PageWindows::OnScriptDialog(TabId tab, const ScriptDialog& dialog) {
  if (dialog.kind != ScriptDialogKind::LeavePage) return AskScriptDialog(setup_.dialogs, dialog);
  ++askingToLeave_[tab];
  ScriptDialogAnswer answer = AskScriptDialog(setup_.dialogs, dialog);
  if (--askingToLeave_[tab] == 0) askingToLeave_.erase(tab);
  const auto closing = closing_.find(tab);
  if (closing != closing_.end()) {
    // Staying keeps the tab; leaving lets the engine's close follow, given
    // its own time again.
    if (answer.accepted) {
      closing->second = setup_.clock();
    } else {
      // The user stays on the page: the closes queued behind it go too.
      if (queuedAfter_ == tab) {
        queuedAfter_ = 0;
        queuedCloses_ = 0;
      }
      closing_.erase(closing);
    }
  }
  return answer;
}

void PageWindows::OnTimer() {
  const SteadyNanos now = setup_.clock();
  std::vector<TabId> silent;
  for (const auto& [tab, asked] : closing_) {
    if (now - asked >= kPageCloseWait && !askingToLeave_.contains(tab)) silent.push_back(tab);
  }
  for (TabId tab : silent) {
    if (setup_.state.FindTab(tab)) {
      OnCloseRequested(tab);
    } else {
      closing_.erase(tab);
    }
  }
}

}  // namespace zelm
