#include "app/tab_search.h"

#include <algorithm>
#include <optional>

namespace zelm {

namespace {

// Base letters of U+00C0..U+00FF; '*' keeps the character as it is.
constexpr char16_t kLatin1Base[] = u"aaaaaaaceeeeiiii*nooooo*ouuuuy**aaaaaaaceeeeiiii*nooooo*ouuuuy*y";

char16_t FoldChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c - u'A' + u'a');
  if (c >= 0xC0 && c <= 0xFF) {
    const char16_t base = kLatin1Base[c - 0xC0];
    // Capitals without a base letter (Ð, Þ) become small; × and ÷ stay.
    if (base != u'*') return base;
    return c <= 0xDE && c != 0xD7 ? static_cast<char16_t>(c + 0x20) : c;
  }
  return c;
}

bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c >= 0x80;
}

enum class Kind { Prefix = 0, WordStart = 1, Contains = 2, Scattered = 3 };

std::optional<Kind> MatchKind(std::u16string_view text, std::u16string_view query) {
  if (text.substr(0, query.size()) == query) return Kind::Prefix;
  std::optional<Kind> best;
  for (std::size_t at = text.find(query); at != std::u16string_view::npos; at = text.find(query, at + 1)) {
    if (!IsWordChar(text[at - 1])) return Kind::WordStart;
    best = Kind::Contains;
  }
  if (best) return best;
  std::size_t q = 0;
  for (char16_t c : text) {
    if (q < query.size() && c == query[q]) ++q;
  }
  if (q == query.size()) return Kind::Scattered;
  return std::nullopt;
}

// The address as people remember it: without the scheme and "www.".
std::u16string_view AddressBody(std::u16string_view url) {
  if (const auto scheme = url.find(u"://"); scheme != std::u16string_view::npos) url.remove_prefix(scheme + 3);
  if (url.substr(0, 4) == u"www.") url.remove_prefix(4);
  return url;
}

struct Candidate {
  Kind kind;
  SteadyNanos lastActive;
  std::size_t order;
  const Tab* tab;
  const Space* space;
};

}  // namespace

std::u16string FoldForSearch(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = FoldChar(c);
  return folded;
}

std::vector<TabMatch> SearchTabs(const BrowserState& state, std::u16string_view query, TabId skip,
                                 std::size_t limit) {
  while (!query.empty() && query.front() == u' ') query.remove_prefix(1);
  while (!query.empty() && query.back() == u' ') query.remove_suffix(1);
  if (query.empty() || limit == 0) return {};
  const std::u16string wanted = FoldForSearch(query);

  std::vector<Candidate> found;
  std::u16string folded;
  std::size_t order = 0;
  for (const Space& space : state.spaces) {
    for (const Tab& tab : space.tabs) {
      ++order;
      if (tab.id == skip) continue;
      folded = FoldForSearch(tab.title);
      std::optional<Kind> kind = MatchKind(folded, wanted);
      if (kind != Kind::Prefix) {
        folded = FoldForSearch(AddressBody(tab.url));
        const std::optional<Kind> byAddress = MatchKind(folded, wanted);
        if (byAddress && (!kind || *byAddress < *kind)) kind = byAddress;
      }
      if (kind) found.push_back({*kind, tab.lastActive, order, &tab, &space});
    }
  }
  const auto better = [](const Candidate& a, const Candidate& b) {
    if (a.kind != b.kind) return a.kind < b.kind;
    if (a.lastActive != b.lastActive) return a.lastActive > b.lastActive;
    return a.order < b.order;
  };
  const std::size_t n = std::min(limit, found.size());
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(), better);
  std::vector<TabMatch> matches;
  matches.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    matches.push_back({found[i].tab->id, found[i].tab->title, found[i].tab->url, found[i].space->name});
  }
  return matches;
}

}  // namespace zelm
