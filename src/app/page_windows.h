// New windows that pages ask for open as tabs of the shown space, and a
// page that closes itself closes its tab.
//
// A new tab goes right after its opener in the space's list (after the
// tabs that opener already opened next to it, so links opened one after
// another keep their order), never pinned and in no folder. Link targets
// and window.open take the view; middle-click, Ctrl+click and the menu's
// "new tab" open behind the page. A request the user did not start is
// refused, and so is one whose opener is not in the shown space.
#pragma once

#include <functional>
#include <optional>
#include <unordered_map>

#include "model/browser_state.h"
#include "web/webview_host.h"

namespace zelm {

struct PageWindowsSetup {
  BrowserState& state;
  WebViewHost& host;
  std::function<SteadyNanos()> clock;
  // Shows what the model decided (and gives the shown page the keyboard).
  std::function<void(const LifecycleActions&)> applyLifecycle;
  // Closes a tab the way the chrome does (it can be reopened).
  std::function<void(TabId)> closeTab;
  std::function<void()> structureChanged;  // a tab was added: save and redraw
};

// Where a tab opened by `opener` goes in `space`'s list: after the opener
// and the run of tabs right behind it that it opened itself. No value when
// the opener is not in the space.
std::optional<std::size_t> NewTabPosition(const Space& space, TabId opener,
                                          const std::unordered_map<TabId, TabId>& openerOf);

class PageWindows {
 public:
  explicit PageWindows(PageWindowsSetup setup);

  // Takes the host's new-window and close requests.
  void Attach();

  // The new tab's id, or 0 when the request was refused.
  TabId OnNewWindow(TabId opener, NewWindowRequest& request);
  void OnCloseRequested(TabId tab);

 private:
  PageWindowsSetup setup_;
  // Which tab opened which, for the order of the next ones.
  std::unordered_map<TabId, TabId> openerOf_;
};

}  // namespace zelm
