// The request filter and element hiding: the built-in list (blocked host
// names, a few URL substrings, the telemetry rules that ultra-light mode
// adds; builtin_filters.h) and the filter lists (EasyList syntax, see
// filter_engine.h), all decided by one engine, so that an exception of any
// list overrides a block of any other. The decision runs for every request
// of every page on the UI thread, so it works on one narrow copy on the
// stack. The filter lists are loaded on another thread and swapped in whole;
// until the first load ends, the built-in list is in force alone.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <span>
#include <string_view>
#include <vector>

#include "web/filter_engine.h"
#include "web/filter_lists.h"

namespace zelm {

// A request as the web engine reports it.
struct WebRequestView {
  std::u16string_view url;
  std::u16string_view frameUrl;  // empty when unknown
  ResourceType type = ResourceType::Other;
};

class AdBlocker {
 public:
  AdBlocker();

  bool enabled = true;

  // The filter lists in use; replacing them is safe from any thread, and a
  // decision running meanwhile finishes with the lists it started with.
  void SetLists(std::shared_ptr<const FilterEngine> lists) { lists_.store(std::move(lists)); }
  std::shared_ptr<const FilterEngine> Lists() const { return lists_.load(); }

  // Seeds missing lists from `systemFolders`, then loads the profile's
  // lists on another thread and swaps them in whole when done; the lists
  // in use until then stay in force. Loads run one after the other.
  void LoadInBackground(std::string userDataFolder, std::vector<std::string> systemFolders,
                        std::int64_t nowSeconds);
  // Waits for the load in progress, if any.
  void WaitForLists();
  // The lists of the last finished load, for the settings popup.
  std::vector<FilterListStatus> ListStatus() const;

  // Makes `text` (filter-list or hosts syntax) the only filter list beside
  // the built-in one. Returns how many network rules it holds.
  std::size_t LoadCustomListText(std::string_view text);

  // Whether the request gets the empty response. The built-in list and the
  // filter lists apply while `enabled`; the telemetry rules whenever
  // `ultraLightMode` is on.
  bool ShouldBlock(const WebRequestView& request, bool ultraLightMode) const {
    return Decide(request, ultraLightMode).block;
  }
  // The same with the rule that decided (valid while the lists are in use).
  BlockDecision Decide(const WebRequestView& request, bool ultraLightMode) const;
  bool ShouldBlock(std::u16string_view uri, bool ultraLightMode) const {
    return ShouldBlock(WebRequestView{uri, {}, ResourceType::Other}, ultraLightMode);
  }

  // The selectors to hide in one frame, one a line, while `enabled`; see
  // FilterEngine::Cosmetics. The first line says whether generic rules
  // apply there ("generic 1" or "generic 0"): a frame where they do not
  // asks no more about its classes.
  std::string CosmeticSelectors(std::string_view frameUrl, bool hostRules, std::span<const std::string_view> classes,
                                std::span<const std::string_view> ids,
                                std::span<const std::string_view> hrefTokens) const;

  std::atomic<std::shared_ptr<const FilterEngine>> lists_;
  mutable std::mutex statusMutex_;
  std::vector<FilterListStatus> status_;
  std::jthread loader_;  // declared last: joined before the rest is destroyed
};

}  // namespace zelm
