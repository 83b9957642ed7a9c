// New windows that pages ask for open as tabs of the shown space, a page
// that closes itself closes its tab, and a tab the user closes asks its
// page first (a page with a beforeunload handler may want to confirm).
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

#include "app/dialogs.h"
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
  Dialogs& dialogs;  // where script dialogs are asked
};

// How long a page that was asked to close may stay silent (no answer, no
// question on screen) before its tab closes anyway: a hung page never
// keeps a tab open.
inline constexpr SteadyNanos kPageCloseWait = 10'000'000'000;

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
  // The page may close: its tab closes now.
  void OnCloseRequested(TabId tab);
  // The user closes the tab: true when its page was asked and answers
  // later, false when the tab is to close at once.
  bool AskToClose(TabId tab);
  // While `tab`'s page is being asked to close: one more close of the tab
  // shown once it has gone, run when it goes (none if the user stays).
  // False when `tab` is not waiting for its page.
  bool QueueCloseAfter(TabId tab);
  ScriptDialogAnswer OnScriptDialog(TabId tab, const ScriptDialog& dialog);
  // Closes the tabs whose pages stayed silent for kPageCloseWait.
  void OnTimer();

 private:
  // Tabs whose page was asked to close, with when; and those whose page is
  // asking the user about leaving right now.
  std::unordered_map<TabId, SteadyNanos> closing_;
  std::unordered_map<TabId, int> askingToLeave_;
  TabId closingNow_ = 0;  // the close the page agreed to, under way
  // Closes of the shown tab asked for while `queuedAfter_` waited for its page.
  TabId queuedAfter_ = 0;
  int queuedCloses_ = 0;
  void RunQueuedCloses(TabId closed);

  PageWindowsSetup setup_;
  // Which tab opened which, for the order of the next ones.
  std::unordered_map<TabId, TabId> openerOf_;
};

}  // namespace zelm
