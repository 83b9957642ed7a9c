// Downloads a page starts are the browser's, not the tab's: they go on
// after the tab closes, so the host hands them on as they come.
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::AddDownloadEvents(TabId id, PageEvents& events) {
  events.downloadRequested = [this, id](std::unique_ptr<DownloadTransfer> transfer) {
    if (onDownloadRequested) onDownloadRequested(id, std::move(transfer));
    // Told after the download is under way: the receiver may close the tab.
    const auto it = entries_.find(id);
    if (it != entries_.end() && !it->second.showedDocument && onDownloadLeftPageBlank) onDownloadLeftPageBlank(id);
  };
}

}  // namespace zelm
