// Downloads a page starts are the browser's, not the tab's: they go on
// after the tab closes, so the host hands them on as they come.
#include "web/webview_host.h"

namespace zelm {

void WebViewHost::AddDownloadEvents(PageEvents& events) {
  events.downloadRequested = [this](std::unique_ptr<DownloadTransfer> transfer) {
    if (onDownloadRequested) onDownloadRequested(std::move(transfer));
  };
}

}  // namespace zelm
