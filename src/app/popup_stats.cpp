#include "app/popup_stats.h"

#include <chrono>

#include "ui/chrome_texts.h"

namespace zelm {

PopupStats MakePopupStats(const MemoryStats& stats, std::uint64_t blockedCount) {
  return {stats.totalPrivateMB, stats.totalWorkingSetMB, stats.webViewProcessCount, blockedCount};
}

std::u16string FormatAdblockLists(const std::vector<FilterListStatus>& lists) {
  std::u16string line;
  for (const FilterListStatus& list : lists) {
    // The user's own list is shown only when it exists.
    if (list.name == "adblock_custom.txt" && list.error == "missing") continue;
    if (!line.empty()) line += texts::kListSeparator;
    line.append(list.name.begin(), list.name.end());
    if (!list.error.empty()) {
      line += texts::kListUnavailable;
      continue;
    }
    line += texts::ListRules(list.rules);
    if (list.updated > 0) {
      const std::chrono::year_month_day day{
          std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{list.updated}})};
      line += texts::ListUpdated(static_cast<unsigned>(day.day()), static_cast<unsigned>(day.month()),
                                 static_cast<int>(day.year()));
    }
  }
  return line;
}

}  // namespace zelm
