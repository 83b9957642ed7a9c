#include "web/filter_updater.h"

#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/safe_file.h"
#include "web/filter_engine.h"
#include "web/filter_list_file.h"

namespace zelm {
namespace {

// An error page or another file served in place of the list.
bool LooksLikeFilterList(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return false;
  const auto first = text.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && text[first] != '<' && text[first] != '{';
}

}  // namespace

bool ListUpdateDue(const FilterListState& state, std::int64_t nowSeconds) {
  // A clock set back far behind the last check also asks again.
  return nowSeconds - state.checked >= kListUpdateIntervalSeconds || nowSeconds < state.checked;
}

ListUpdateOutcome ApplyListResponse(const std::string& userDataFolder, const std::string& name,
                                    const ListFetchResponse& response, std::int64_t nowSeconds, std::string& reason) {
  FilterListState state = ReadListState(userDataFolder, name);
  if (response.status == 304) {
    state.checked = nowSeconds;
    RecordListState(userDataFolder, name, state);
    return ListUpdateOutcome::NotModified;
  }
  if (response.status != 200) {
    reason = response.status == 0 ? "no answer" : "HTTP status " + std::to_string(response.status);
    return ListUpdateOutcome::Refused;
  }
  if (!response.complete) {
    reason = "download incomplete";
    return ListUpdateOutcome::Refused;
  }
  if (const ListFileResult limits = FilterListWithinLimits(response.body); !limits) {
    reason = ListFailureText(limits);
    return ListUpdateOutcome::Refused;
  }
  // A download cut short ends in the middle of a line.
  if (!LooksLikeFilterList(response.body) || response.body.back() != '\n') {
    reason = "not a filter list";
    return ListUpdateOutcome::Refused;
  }
  FilterEngineBuilder fresh;
  const std::size_t rules = fresh.AddList(response.body).rules;
  const std::string path = ListPath(userDataFolder, name, ".txt");
  std::size_t current = 0;
  std::string text;
  if (ReadFilterListFile(path, FollowLinks::No, text)) {
    FilterEngineBuilder old;
    current = old.AddList(text).rules;
  }
  // Lists grow and shrink slowly; losing a quarter of the rules at once
  // means a broken download, not an edit.
  if (rules == 0 || rules < current - current / 4) {
    reason = "too few rules (" + std::to_string(rules) + ", was " + std::to_string(current) + ")";
    return ListUpdateOutcome::Refused;
  }
  if (const FileResult written = ReplaceFileSafely(path, response.body, 0600, 0700); !written) {
    reason = "cannot write the list: " + SystemErrorText(written.error);
    return ListUpdateOutcome::Refused;
  }
  state.etag = response.etag;
  state.lastModified = response.lastModified;
  state.updated = state.checked = nowSeconds;
  RecordListState(userDataFolder, name, state);
  return ListUpdateOutcome::Replaced;
}

void FilterListUpdater::UpdateDue(const std::string& userDataFolder, std::int64_t nowSeconds,
                                  const std::function<std::int64_t()>& clock, const std::function<void()>& replaced) {
  for (const FilterListSource& source : ReadListSources(userDataFolder)) {
    if (std::find(inFlight_.begin(), inFlight_.end(), source.name) != inFlight_.end()) continue;
    const FilterListState state = ReadListState(userDataFolder, source.name);
    if (!ListUpdateDue(state, nowSeconds)) continue;
    inFlight_.push_back(source.name);
    fetcher_.Fetch({source.url, state.etag, state.lastModified},
                   [this, userDataFolder, name = source.name, clock, replaced](const ListFetchResponse& response) {
                     std::erase(inFlight_, name);
                     std::string reason;
                     const ListUpdateOutcome outcome = ApplyListResponse(userDataFolder, name, response, clock(), reason);
                     // The working list stays in use; the refusal is asked
                     // again at the next check.
                     if (outcome == ListUpdateOutcome::Refused) {
                       std::string what = "cannot update the filter list " + name;
                       what += ": " + reason;
                       LogFailure(what);
                     }
                     if (outcome == ListUpdateOutcome::Replaced && replaced) replaced();
                   });
  }
}

}  // namespace zelm
