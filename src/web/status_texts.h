// The host's status lines (diagnostics, in English like the scenario
// reports), in one place. The scenario report lines themselves are a
// format scripts read and are not here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/decimal_text.h"

namespace zelm::texts {

inline constexpr std::u16string_view kEnvironmentStarting = u"Initializing shared QtWebEngine environment...";
inline constexpr std::u16string_view kEnvironmentFailed = u"Failed to create QtWebEngine environment";
inline constexpr std::u16string_view kPageFailed = u"Failed to create QtWebEngine page";

inline std::u16string PageLoaded(std::size_t pages, std::uint64_t blocked) {
  return u"Loaded (" + DecimalText(pages) + u" active pages, blocked: " + DecimalText(blocked) + u")";
}

inline std::u16string TabUnloaded(std::size_t remainingPages) {
  return u"Unloaded tab (remaining pages: " + DecimalText(remainingPages) + u")";
}

inline std::u16string TabLightSleep(std::uint64_t tab) { return u"Tab " + DecimalText(tab) + u" entered light sleep"; }

inline std::u16string TabResumed(std::uint64_t tab) { return u"Resumed tab " + DecimalText(tab); }

inline std::u16string TabDiscarded(std::uint64_t tab) {
  return u"Tab " + DecimalText(tab) + u" discarded: memory is low";
}

inline std::u16string TabDiscardedBeyondBudget(std::uint64_t tab, std::size_t budget) {
  return u"Tab " + DecimalText(tab) + u" discarded: more than " + DecimalText(budget) + u" hidden pages";
}

}  // namespace zelm::texts
