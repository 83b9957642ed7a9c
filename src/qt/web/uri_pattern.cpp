#include "qt/web/uri_pattern.h"

namespace zelm {

// Greedy wildcard matching with one backtrack point: on a mismatch the last
// '*' absorbs one more character. Linear in practice, never exponential.
bool UriMatchesPattern(std::u16string_view uri, std::u16string_view pattern) {
  std::size_t u = 0, p = 0;
  std::size_t starAt = std::u16string_view::npos, resumeAt = 0;
  while (u < uri.size()) {
    if (p < pattern.size() && pattern[p] == u'*') {
      starAt = p++;
      resumeAt = u;
    } else if (p < pattern.size() && pattern[p] == uri[u]) {
      ++p;
      ++u;
    } else if (starAt != std::u16string_view::npos) {
      p = starAt + 1;
      u = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace zelm
