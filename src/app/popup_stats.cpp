#include "app/popup_stats.h"

#include <chrono>

#include "base/decimal_text.h"

namespace zelm {

PopupStats MakePopupStats(const MemoryStats& stats, std::uint64_t blockedCount) {
  return {stats.totalPrivateMB, stats.totalWorkingSetMB, stats.webViewProcessCount, blockedCount};
}

std::u16string FormatAdblockLists(const std::vector<FilterListStatus>& lists) {
  std::u16string line;
  for (const FilterListStatus& list : lists) {
    // The user's own list is shown only when it exists.
    if (list.name == "adblock_custom.txt" && list.error == "missing") continue;
    if (!line.empty()) line += u"  \u00B7  ";
    line.append(list.name.begin(), list.name.end());
    if (!list.error.empty()) {
      line += u" indispon\u00EDvel";
      continue;
    }
    line += u' ';
    line += DecimalText(list.rules);
    line += u" regras";
    if (list.updated > 0) {
      const std::chrono::year_month_day day{
          std::chrono::floor<std::chrono::days>(std::chrono::sys_seconds{std::chrono::seconds{list.updated}})};
      const auto twoDigits = [&line](unsigned value) {
        line += static_cast<char16_t>(u'0' + value / 10);
        line += static_cast<char16_t>(u'0' + value % 10);
      };
      line += u" (";
      twoDigits(static_cast<unsigned>(day.day()));
      line += u'/';
      twoDigits(static_cast<unsigned>(day.month()));
      line += u'/';
      line += DecimalText(static_cast<std::uint64_t>(static_cast<int>(day.year())));
      line += u')';
    }
  }
  return line;
}

}  // namespace zelm
