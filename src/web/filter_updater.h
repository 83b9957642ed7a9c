// Keeping the filter lists fresh: each list is asked for again from its
// address every four days with a conditional request, and a list whose
// copy is older than that (one copied from the system's package) at the
// first check. A download replaces the list only after it has passed every
// check (complete, within the size and line limits, text with a filter
// list's header or comments, mostly lines that parse, and about as many
// rules as the list it replaces); anything else leaves the working list
// byte for byte as it was, and says why.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
// How soon a list made long ago but checked lately (a copy from the system
// recorded as fresh by an older version) is asked for again.
inline constexpr std::int64_t kStaleListRecheckSeconds = 24 * 60 * 60;

// `made` is when the list's content was made (ListMadeDate), 0 unknown.
bool ListUpdateDue(const FilterListState& state, std::int64_t made, std::int64_t nowSeconds);

// Why a download did not replace a list.
struct ListUpdateFailure {
  enum class Kind {
    NoAnswer,
    HttpStatus,  // `number` is the status
    Incomplete,
    TooLarge,
    TooManyLines,
    NotAList,     // binary data, a web page, a text without a list's header or comments
    TooFewRules,  // `number` rules, `before` in the list it would replace
    TooManyRules,
    CannotWrite,  // `error` is the errno
  };
  Kind kind = Kind::NoAnswer;
  std::int64_t number = 0;
  std::int64_t before = 0;
  int error = 0;
  std::int64_t when = 0;  // Unix seconds
};
// English, for the log: "HTTP status 503", "too few rules (20, was 40)".
std::string ListUpdateFailureText(const ListUpdateFailure& failure);
// Whether the failure is worth a notice: the server answered with
// something that is not the list, or the disk refused it. A server out of
// reach or answering with an error only delays the update.
bool ListUpdateFailureIsNews(const ListUpdateFailure& failure);

enum class ListUpdateOutcome { Replaced, NotModified, Refused };

// Acts on one answer for the list `name`; `failure` says why a download
// was refused.
ListUpdateOutcome ApplyListResponse(const std::string& userDataFolder, const std::string& name,
                                    const ListFetchResponse& response, std::int64_t nowSeconds,
                                    ListUpdateFailure& failure);

class FilterListUpdater {
 public:
  explicit FilterListUpdater(ListFetcher& fetcher) : fetcher_(fetcher) {}

  // Asks for every list that is due and not already being fetched; `replaced`
  // runs after each list that changed on disk.
  void UpdateDue(const std::string& userDataFolder, std::int64_t nowSeconds, const std::function<std::int64_t()>& clock,
                 const std::function<void()>& replaced);

  // The last update of each list that failed, by list name; a later
  // success or "not modified" clears it. What the settings popup and the
  // notice line show.
  const std::map<std::string, ListUpdateFailure>& Failures() const { return failures_; }

 private:
  ListFetcher& fetcher_;
  std::vector<std::string> inFlight_;
  std::map<std::string, ListUpdateFailure> failures_;
};

}  // namespace zelm
