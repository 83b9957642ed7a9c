#include "web/filter_updater.h"

#include <algorithm>
#include <memory>

#include "base/log.h"
#include "base/safe_file.h"
#include "web/filter_engine.h"
#include "web/filter_list_file.h"

namespace zelm {
namespace {

// Well-formed UTF-8 without control characters other than white space:
// what every filter list is, and random bytes almost never are.
bool IsListText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') return false;
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
    if (length == 0 || c > 0xF4 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

// A filter list opens with its header ("[Adblock Plus 2.0]") or comment
// lines ("! Title: ...", "# hosts"); an error page, a program or random
// text does not.
bool OpensLikeFilterList(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || text[first] == '<' || text[first] == '{') return false;
  for (int lines = 0; lines < 50 && !text.empty(); ++lines) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (line.starts_with("[Adblock") || line.starts_with("[uBlock") || line.starts_with('!') ||
        (line.starts_with('#') && !line.starts_with("##") && !line.starts_with("#@#"))) {
      return true;
    }
  }
  return false;
}

// Rules of both kinds, and the lines that are neither rules nor comments.
struct ListRules {
  std::size_t rules = 0;
  std::size_t broken = 0;
};
ListRules CountRules(std::string_view text) {
  FilterEngineBuilder builder;
  const FilterListCounts counts = builder.AddList(text);
  return {counts.rules + counts.cosmetic.hide + counts.cosmetic.unhide,
          counts.unsupported + counts.tooGeneric + counts.cosmetic.invalid};
}

ListUpdateFailure Failed(ListUpdateFailure::Kind kind, std::int64_t number = 0, std::int64_t before = 0) {
  ListUpdateFailure failure;
  failure.kind = kind;
  failure.number = number;
  failure.before = before;
  return failure;
}

}  // namespace

bool ListUpdateDue(const FilterListState& state, std::int64_t made, std::int64_t nowSeconds) {
  // A clock set back far behind the last check also asks again.
  if (nowSeconds - state.checked >= kListUpdateIntervalSeconds || nowSeconds < state.checked) return true;
  // No server has answered for this copy yet, and it is old.
  return state.etag.empty() && state.lastModified.empty() && made > 0 &&
         nowSeconds - made >= kListUpdateIntervalSeconds && nowSeconds - state.checked >= kStaleListRecheckSeconds;
}

std::string ListUpdateFailureText(const ListUpdateFailure& failure) {
  using Kind = ListUpdateFailure::Kind;
  switch (failure.kind) {
    case Kind::NoAnswer: return "no answer";
    case Kind::HttpStatus: return "HTTP status " + std::to_string(failure.number);
    case Kind::Incomplete: return "download incomplete";
    case Kind::TooLarge: return ListFailureText({ListFailure::TooLarge});
    case Kind::TooManyLines: return ListFailureText({ListFailure::TooManyLines});
    case Kind::NotAList: return "not a filter list";
    case Kind::TooFewRules:
      return "too few rules (" + std::to_string(failure.number) + ", was " + std::to_string(failure.before) + ")";
    case Kind::TooManyRules:
      return "too many rules (" + std::to_string(failure.number) + ", was " + std::to_string(failure.before) + ")";
    case Kind::CannotWrite: return "cannot write the list: " + SystemErrorText(failure.error);
  }
  return "refused";
}

bool ListUpdateFailureIsNews(const ListUpdateFailure& failure) {
  using Kind = ListUpdateFailure::Kind;
  switch (failure.kind) {
    case Kind::NoAnswer:
    case Kind::HttpStatus:
    case Kind::Incomplete: return false;
    case Kind::TooLarge:
    case Kind::TooManyLines:
    case Kind::NotAList:
    case Kind::TooFewRules:
    case Kind::TooManyRules:
    case Kind::CannotWrite: return true;
  }
  return true;
}

ListUpdateOutcome ApplyListResponse(const std::string& userDataFolder, const std::string& name,
                                    const ListFetchResponse& response, std::int64_t nowSeconds,
                                    ListUpdateFailure& failure) {
  using Kind = ListUpdateFailure::Kind;
  FilterListState state = ReadListState(userDataFolder, name);
  if (response.status == 304) {
    state.checked = nowSeconds;
    RecordListState(userDataFolder, name, state);
    return ListUpdateOutcome::NotModified;
  }
  const auto refuse = [&](ListUpdateFailure why) {
    failure = why;
    failure.when = nowSeconds;
    return ListUpdateOutcome::Refused;
  };
  if (response.status != 200) {
    return refuse(response.status == 0 ? Failed(Kind::NoAnswer) : Failed(Kind::HttpStatus, response.status));
  }
  if (!response.complete) return refuse(Failed(Kind::Incomplete));
  if (const ListFileResult limits = FilterListWithinLimits(response.body); !limits) {
    return refuse(Failed(limits.failure == ListFailure::TooLarge ? Kind::TooLarge : Kind::TooManyLines));
  }
  // A download cut short ends in the middle of a line.
  if (response.body.empty() || response.body.back() != '\n' || !IsListText(response.body) ||
      !OpensLikeFilterList(response.body)) {
    return refuse(Failed(Kind::NotAList));
  }
  const ListRules fresh = CountRules(response.body);
  if (fresh.broken > fresh.rules) return refuse(Failed(Kind::NotAList));
  const std::string path = ListPath(userDataFolder, name, ".txt");
  ListRules current;
  std::string text;
  if (ReadFilterListFile(path, FollowLinks::No, text)) current = CountRules(text);
  const auto rules = static_cast<std::int64_t>(fresh.rules), before = static_cast<std::int64_t>(current.rules);
  // Lists grow and shrink slowly; losing a quarter of the rules at once
  // means a broken download, and ten times as many another file.
  if (rules == 0 || rules < before - before / 4) return refuse(Failed(Kind::TooFewRules, rules, before));
  if (rules > 10 * before + 10000) return refuse(Failed(Kind::TooManyRules, rules, before));
  if (const FileResult written = ReplaceFileSafely(path, response.body, 0600, 0700); !written) {
    ListUpdateFailure cannot = Failed(Kind::CannotWrite);
    cannot.error = written.error;
    return refuse(cannot);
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
    // The copy's own date matters only while no server has vouched for it.
    const std::int64_t made = state.etag.empty() && state.lastModified.empty()
                                  ? ListMadeDate(ListPath(userDataFolder, source.name, ".txt"))
                                  : 0;
    if (!ListUpdateDue(state, made, nowSeconds)) continue;
    inFlight_.push_back(source.name);
    fetcher_.Fetch({source.url, state.etag, state.lastModified}, [this, userDataFolder, name = source.name, clock,
                                                                  replaced](const ListFetchResponse& response) {
      std::erase(inFlight_, name);
      ListUpdateFailure failure;
      const ListUpdateOutcome outcome = ApplyListResponse(userDataFolder, name, response, clock(), failure);
      // The working list stays in use; the refusal is asked
      // again at the next check.
      if (outcome == ListUpdateOutcome::Refused) {
        std::string what = "cannot update the filter list " + name;
        what += ": " + ListUpdateFailureText(failure);
        LogFailure(what);
        failures_[name] = failure;
        return;
      }
      failures_.erase(name);
      if (outcome == ListUpdateOutcome::Replaced && replaced) replaced();
    });
  }
}

}  // namespace zelm
