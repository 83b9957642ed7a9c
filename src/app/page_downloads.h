// Downloads a page starts on its own. A page's first download goes on, and
// so does each one right after the user pressed a button or a key in it
// (one per input, within the engine's user activation); any other waits,
// with every one that follows it, for a single question ("Este site quer
// baixar vários arquivos."). The answer holds for the tab while it shows
// that site: allowed, the waiting ones and later ones go on; refused, they
// and later ones without a gesture are dropped.
//
// The engine takes or refuses a download inside the call that hands it
// over, so a waiting one is refused there (nothing reaches the disk) and,
// once allowed, asked for again from its page; what the browser restarts
// itself (these, and a retry from the list) goes on without asking.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/page_activation.h"
#include "web/page_events.h"

namespace zelm {

// More than this many waiting for one answer are dropped: a page can ask
// for downloads in an endless loop.
inline constexpr std::size_t kMaxWaitingDownloads = 100;

class PageDownloads {
 public:
  struct Setup {
    PageActivation& activation;
    // Hands a download that may go on to the downloads list.
    std::function<void(std::unique_ptr<DownloadTransfer> transfer)> start;
    // Asks whether the page of `tab`, at `origin`, may download several
    // files; `answer` is called once, later.
    std::function<void(TabId tab, const std::u16string& origin, std::function<void(bool allowed)> answer)> ask;
    // Whether the tab still has a page; what is known of one without is
    // forgotten.
    std::function<bool(TabId tab)> hasPage;
  };

  explicit PageDownloads(Setup setup) : setup_(std::move(setup)) {}

  // The page of `tab`, showing `pageUrl`, started a download.
  void OnDownload(TabId tab, const std::u16string& pageUrl, std::unique_ptr<DownloadTransfer> transfer);
  // The browser is starting a download of `url` again: it goes on unasked.
  void ExpectRestart(const std::u16string& url);

 private:
  // The downloads waiting for the one question of a page.
  struct Waiting {
    std::vector<std::unique_ptr<DownloadTransfer>> transfers;
  };
  struct Page {
    std::optional<std::u16string> origin;
    bool started = false;  // one download went on
    std::optional<bool> allowed;
    std::shared_ptr<Waiting> waiting;  // while the question is open
  };
  Page& PageOf(TabId tab, const std::u16string& pageUrl);
  bool TakeRestart(const std::u16string& url);
  void Answer(TabId tab, const std::shared_ptr<Waiting>& waiting, bool allowed);

  Setup setup_;
  std::unordered_map<TabId, Page> pages_;
  std::deque<std::u16string> restarts_;
};

}  // namespace zelm
