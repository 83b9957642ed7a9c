#include "app/page_downloads.h"

#include <algorithm>

#include "web/page_message.h"

namespace zelm {

PageDownloads::Page& PageDownloads::PageOf(TabId tab, const std::u16string& pageUrl) {
  std::erase_if(pages_, [this](const auto& entry) { return setup_.hasPage && !setup_.hasPage(entry.first); });
  Page& page = pages_[tab];
  const std::optional<std::u16string> origin = WebOrigin(pageUrl);
  // Another site in the tab starts afresh; the question still open for the
  // one before has been refused with its page.
  if (page.origin != origin) page = Page{.origin = origin, .started = false, .allowed = {}, .waiting = {}};
  return page;
}

bool PageDownloads::TakeRestart(const std::u16string& url) {
  const auto it = std::find(restarts_.begin(), restarts_.end(), url);
  if (it == restarts_.end()) return false;
  restarts_.erase(it);
  return true;
}

void PageDownloads::ExpectRestart(const std::u16string& url) {
  // One that never comes (its page closed meanwhile) is forgotten in time.
  if (restarts_.size() >= 2 * kMaxWaitingDownloads) restarts_.pop_front();
  restarts_.push_back(url);
}

void PageDownloads::OnDownload(TabId tab, const std::u16string& pageUrl, std::unique_ptr<DownloadTransfer> transfer) {
  if (!transfer) return;
  Page& page = PageOf(tab, pageUrl);
  // A restart of the browser's own uses no gesture of the user's.
  const bool restart = TakeRestart(transfer->Url());
  const bool gesture = !restart && setup_.activation.TakeGesture(tab);
  if (restart || gesture || !page.started || page.allowed == true) {
    page.started = true;
    setup_.start(std::move(transfer));
    return;
  }
  // Refused: released unaccepted, the engine drops it.
  if (page.allowed == false) return;
  if (!page.waiting) {
    page.waiting = std::make_shared<Waiting>();
    page.waiting->transfers.push_back(std::move(transfer));
    const std::shared_ptr<Waiting> waiting = page.waiting;
    setup_.ask(tab, page.origin.value_or(pageUrl),
               [this, tab, waiting](bool allowed) { Answer(tab, waiting, allowed); });
    return;
  }
  if (page.waiting->transfers.size() < kMaxWaitingDownloads) page.waiting->transfers.push_back(std::move(transfer));
}

void PageDownloads::Answer(TabId tab, const std::shared_ptr<Waiting>& waiting, bool allowed) {
  std::vector<std::unique_ptr<DownloadTransfer>> transfers = std::move(waiting->transfers);
  waiting->transfers.clear();
  // The answer is for the page that asked, if the tab still shows it.
  if (const auto it = pages_.find(tab); it != pages_.end() && it->second.waiting == waiting) {
    it->second.waiting.reset();
    it->second.allowed = allowed;
  }
  if (!allowed) return;
  for (const std::unique_ptr<DownloadTransfer>& transfer : transfers) {
    ExpectRestart(transfer->Url());
    transfer->Restart();
  }
}

}  // namespace zelm
