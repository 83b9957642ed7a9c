// Finding an open tab by what the user remembers of it: a few letters of
// its title or address, in any space, folder or pinned grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

#include "model/browser_state.h"

namespace zelm {

inline constexpr std::size_t kMaxTabMatches = 8;

// How well a text holds what was typed, best first: it starts with it, a
// word of it starts with it, it merely contains it, or it holds its letters
// in order.
enum class MatchStrength { Prefix = 0, WordStart = 1, Contains = 2, Scattered = 3 };

struct TabMatch {
  TabId id = 0;
  std::u16string title;
  std::u16string url;
  std::u16string spaceName;
  MatchStrength strength = MatchStrength::Prefix;
  bool operator==(const TabMatch&) const = default;
};

// Lower case with the accents of Latin-1 letters removed, so "espaco"
// finds "Espaço".
std::u16string FoldForSearch(std::u16string_view text);

// The typed text as it is compared: without the spaces around it, folded.
std::u16string FoldQuery(std::u16string_view query);

// How well `text` holds `query`, both already folded; nothing when it does
// not hold it at all.
std::optional<MatchStrength> MatchFolded(std::u16string_view text, std::u16string_view query);

// Up to `limit` tabs whose title or address holds the query, best first:
// a title or address that starts with it, then one where it starts a
// word, then one that merely contains it, then one that holds its letters
// in order. Within a kind the most recently used tab comes first. `skip`
// (the tab already shown) is never offered; an empty query finds nothing.
std::vector<TabMatch> SearchTabs(const BrowserState& state, std::u16string_view query, TabId skip = 0,
                                 std::size_t limit = kMaxTabMatches);

}  // namespace zelm
