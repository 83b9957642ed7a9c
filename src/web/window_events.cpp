// What a page asks of its own window: a new one, closing it, printing it,
// a script dialog, and what the host does when its renderer dies.
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::AddWindowEvents(TabId id, PageEvents& events) {
  events.newWindowRequested = [this, id](NewWindowRequest& request) { OnNewWindowRequested(id, request); };
  events.closeRequested = [this, id] {
    if (onPageCloseRequested) onPageCloseRequested(id);
  };
  events.printRequested = [this, id] {
    if (entries_.contains(id) && onPagePrintRequested) onPagePrintRequested(id);
  };
  events.renderProcessGone = [this, id] { OnRenderProcessGone(id); };
  events.scriptDialog = [this, id](const ScriptDialog& dialog) {
    return onScriptDialog ? onScriptDialog(id, dialog) : ScriptDialogAnswer{};
  };
}

void WebViewHost::OnNewWindowRequested(TabId opener, NewWindowRequest& request) {
  // Only a page the host still holds opens windows; one being unloaded
  // stays quiet.
  if (!entries_.contains(opener) || !onNewWindow) return;
  onNewWindow(opener, request);
}

bool WebViewHost::RequestPageClose(TabId id) {
  const auto it = entries_.find(id);
  // A crashed or discarded page has no script left to ask with: it closes
  // at once rather than being brought back only to be asked.
  if (it == entries_.end() || it->second.crashed || it->second.discarded) return false;
  Entry& entry = it->second;
  // A frozen page runs no script and would never answer.
  if (entry.suspended) {
    entry.page->Thaw();
    entry.suspended = false;
  }
  entry.page->RequestClose();
  return true;
}

void WebViewHost::OnRenderProcessGone(TabId id) {
  const auto it = entries_.find(id);
  // A discarded page's renderer ends because the discard ended it: the page
  // comes back when it is shown, not behind a crash card.
  if (it == entries_.end() || it->second.discarded) return;
  Entry& entry = it->second;
  entry.crashed = true;
  entry.loading = false;
  entry.firstLoadPending = false;
  entry.loadPercent = 0;
  // The dead view would show a blank or frozen area; the chrome draws the
  // card there instead. A hidden or sleeping tab is left as it is: it shows
  // the card when the user comes back to it.
  entry.page->SetVisible(false);
  if (onRepaint) onRepaint();
}

}  // namespace zelm
