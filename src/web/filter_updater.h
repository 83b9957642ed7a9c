// Keeping the filter lists fresh: each list is asked for again from its
// address every four days with a conditional request. A download replaces
// the list only after it has passed every check (complete, within the
// size and line limits, text that parses into about as many rules as the
// list it replaces); anything else leaves the working list untouched.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "web/filter_lists.h"

namespace zelm {

struct ListFetchRequest {
  std::string url;
  std::string ifNoneMatch;      // the list's ETag, if any
  std::string ifModifiedSince;  // the list's Last-Modified, if any
};

struct ListFetchResponse {
  int status = 0;  // HTTP status; 0 when no answer came
  std::string body;
  std::string etag;
  std::string lastModified;
  bool complete = false;  // the whole body arrived (its announced length, no error)
};

// The network, as the updater needs it. Answers arrive later on the UI
// thread.
class ListFetcher {
 public:
  virtual ~ListFetcher() = default;
  virtual void Fetch(const ListFetchRequest& request, std::function<void(ListFetchResponse)> done) = 0;
};

inline constexpr std::int64_t kListUpdateIntervalSeconds = 4 * 24 * 60 * 60;

bool ListUpdateDue(const FilterListState& state, std::int64_t nowSeconds);

enum class ListUpdateOutcome { Replaced, NotModified, Refused };

// Acts on one answer for the list `name`; `reason` says why a download was
// refused.
ListUpdateOutcome ApplyListResponse(const std::string& userDataFolder, const std::string& name,
                                    const ListFetchResponse& response, std::int64_t nowSeconds, std::string& reason);

class FilterListUpdater {
 public:
  explicit FilterListUpdater(ListFetcher& fetcher) : fetcher_(fetcher) {}

  // Asks for every list that is due and not already being fetched; `replaced`
  // runs after each list that changed on disk.
  void UpdateDue(const std::string& userDataFolder, std::int64_t nowSeconds, const std::function<std::int64_t()>& clock,
                 const std::function<void()>& replaced);

 private:
  ListFetcher& fetcher_;
  std::vector<std::string> inFlight_;
};

}  // namespace zelm
