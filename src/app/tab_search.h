// Finding an open tab by what the user remembers of it: a few letters of
// its title or address, in any space, folder or pinned grid.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/browser_state.h"

namespace zelm {

inline constexpr std::size_t kMaxTabMatches = 8;

struct TabMatch {
  TabId id = 0;
  std::u16string title;
  std::u16string url;
  std::u16string spaceName;
  bool operator==(const TabMatch&) const = default;
};

// Lower case with the accents of Latin-1 letters removed, so "espaco"
// finds "Espaço".
std::u16string FoldForSearch(std::u16string_view text);

// Up to `limit` tabs whose title or address holds the query, best first:
// a title or address that starts with it, then one where it starts a
// word, then one that merely contains it, then one that holds its letters
// in order. Within a kind the most recently used tab comes first. `skip`
// (the tab already shown) is never offered; an empty query finds nothing.
std::vector<TabMatch> SearchTabs(const BrowserState& state, std::u16string_view query, TabId skip = 0,
                                 std::size_t limit = kMaxTabMatches);

}  // namespace zelm
