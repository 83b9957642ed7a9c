#include "app/popup_stats.h"

#include <chrono>

#include "ui/chrome_texts.h"

namespace zelm {
namespace {

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string FailureReason(const ListUpdateFailure& failure) {
  using Kind = ListUpdateFailure::Kind;
  switch (failure.kind) {
    case Kind::NoAnswer: return std::u16string(texts::kListNoAnswer);
    case Kind::HttpStatus: return texts::ListHttpStatus(failure.number);
    case Kind::Incomplete: return std::u16string(texts::kListIncomplete);
    case Kind::TooLarge: return std::u16string(texts::kListTooLarge);
    case Kind::TooManyLines: return std::u16string(texts::kListTooManyLines);
    case Kind::NotAList: return std::u16string(texts::kListNotAList);
    case Kind::TooFewRules: return texts::ListTooFewRules(failure.number, failure.before);
    case Kind::TooManyRules: return texts::ListTooManyRules(failure.number, failure.before);
    case Kind::CannotWrite: return std::u16string(texts::kListCannotWrite);
  }
  return std::u16string(texts::kListNotAList);
}

std::u16string_view RefusalReason(const FilterListStatus& list) {
  return list.error == ListSourceProblemText(ListSourceProblem::InsecureAddress) ? texts::kListInsecureAddress
                                                                                 : texts::kListBadAddress;
}

}  // namespace

std::u16string FilterListRefusedNotice(const FilterListStatus& list) {
  return texts::ListRefusedNotice(Ascii(list.name), RefusalReason(list));
}

std::u16string FilterListUpdateNotice(const std::string& name, const ListUpdateFailure& failure) {
  return texts::ListNotUpdatedNotice(Ascii(name), FailureReason(failure));
}

PopupStats MakePopupStats(const MemoryStats& stats, std::uint64_t blockedCount) {
  return {stats.totalPrivateMB, stats.totalWorkingSetMB, stats.webViewProcessCount, blockedCount};
}

std::vector<std::u16string> FormatAdblockLists(const std::vector<FilterListStatus>& lists,
                                               const std::map<std::string, ListUpdateFailure>& failures,
                                               std::int64_t nowSeconds) {
  std::vector<std::u16string> lines;
  for (const FilterListStatus& list : lists) {
    if (list.name == "adblock_custom.txt" && list.error == "missing") continue;
    std::u16string line = Ascii(list.name);
    line += texts::kListNameEnd;
    if (list.refused) {
      line += texts::ListRefused(RefusalReason(list));
    } else if (!list.error.empty()) {
      line += texts::kListUnavailable;
    } else {
      line += texts::ListRules(list.counts.rules + list.counts.cosmetic.hide + list.counts.cosmetic.unhide);
      if (list.made > 0) {
        using namespace std::chrono;
        const year_month_day day{floor<days>(sys_seconds{seconds{list.made}})};
        line += texts::ListMade(static_cast<unsigned>(day.day()), static_cast<unsigned>(day.month()),
                                static_cast<int>(day.year()), (nowSeconds - list.made) / 86400);
      }
    }
    lines.push_back(std::move(line));
    if (const auto failed = failures.find(list.name); failed != failures.end()) {
      lines.push_back(texts::ListUpdateFailed(FailureReason(failed->second)));
    }
  }
  return lines;
}

}  // namespace zelm
