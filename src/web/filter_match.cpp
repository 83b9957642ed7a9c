#include "web/filter_match.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <string.h>  // memmem

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelm {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A segment that may start anywhere.
struct Anywhere {
  bool operator()(std::size_t) const { return true; }
};

bool Fits(char pattern, char c) { return pattern == '^' ? IsSeparatorChar(c) : pattern == c; }

// Where `segment` placed at `at` ends, or kNone; "^" at the end of the
// text stands for the end, so a run of them there matches nothing more.
// `compared` grows by the characters looked at.
std::size_t SegmentEndAt(std::string_view segment, std::string_view text, std::size_t at, std::size_t& compared) {
  for (std::size_t i = 0; i < segment.size(); ++i) {
    ++compared;
    if (at + i == text.size()) {
      for (std::size_t j = i; j < segment.size(); ++j) {
        if (segment[j] != '^') return kNone;
      }
      return text.size();
    }
    if (!Fits(segment[i], text[at + i])) return kNone;
  }
  return at + segment.size();
}

std::size_t SegmentEndAt(std::string_view segment, std::string_view text, std::size_t at) {
  std::size_t compared = 0;
  return SegmentEndAt(segment, text, at, compared);
}

// Shift-and over a segment of any length: bit j of the state says the
// segment's first j + 1 characters end at the character just read, so one
// pass finds every place the segment matches, in the order they start.
class ShiftAnd {
 public:
  explicit ShiftAnd(std::string_view segment)
      : segment_(segment), words_((segment.size() + 63) / 64), masks_(256 * words_, 0), state_(words_, 0) {
    for (std::size_t j = 0; j < segment.size(); ++j) {
      const std::uint64_t bit = std::uint64_t{1} << (j % 64);
      for (int c = 0; c < 256; ++c) {
        if (Fits(segment[j], static_cast<char>(c))) masks_[static_cast<std::size_t>(c) * words_ + j / 64] |= bit;
      }
    }
  }

  // The first start in [from, startLimit) with `accept(start)` where the
  // segment matches `text`.
  template <typename Accept>
  std::size_t Find(std::string_view text, std::size_t from, std::size_t startLimit, const Accept& accept) {
    const std::size_t m = segment_.size();
    std::fill(state_.begin(), state_.end(), 0);
    for (std::size_t i = from; i < text.size(); ++i) {
      if (i >= startLimit + m) return kNone;  // every start still possible is past the limit
      const std::uint64_t* mask = &masks_[static_cast<unsigned char>(text[i]) * words_];
      std::uint64_t carry = 1;
      for (std::size_t w = 0; w < words_; ++w) {
        const std::uint64_t next = state_[w] >> 63;
        state_[w] = ((state_[w] << 1) | carry) & mask[w];
        carry = next;
      }
      if (Has(m - 1) && i + 1 >= m) {
        const std::size_t start = i + 1 - m;
        if (start >= startLimit) return kNone;
        if (accept(start)) return start;
      }
    }
    // At the end of the text, a trailing run of "^" stands for the end:
    // a prefix before it that ends with the text is a match too.
    for (std::size_t kept = m; kept-- > 0 && segment_[kept] == '^';) {
      const bool matched = kept == 0 ? true : Has(kept - 1);
      if (!matched || text.size() < kept) continue;
      const std::size_t start = text.size() - kept;
      if (start >= from && start < startLimit && (kept > 0 || start >= from) && accept(start)) return start;
    }
    return kNone;
  }

 private:
  bool Has(std::size_t bit) const { return (state_[bit / 64] >> (bit % 64)) & 1u; }

  std::string_view segment_;
  std::size_t words_;
  std::vector<std::uint64_t> masks_;
  std::vector<std::uint64_t> state_;
};

// The first place from `from` where `piece` (not empty) is written in
// `text`. Long pieces are looked for sixteen places at a time by their
// first and last characters, which together rule out nearly every place
// (a run of one character defeats the C library's linear search, whose
// worst case costs several nanoseconds a character); the few places left
// are compared whole. Should the comparisons outgrow a few times the text
// passed over, the rest is left to the C library's search.
std::size_t FindPlain(std::string_view text, std::size_t from, std::string_view piece) {
  const std::size_t n = text.size(), m = piece.size();
  if (from > n || n - from < m) return kNone;
  if (m < 16) {
    // Short pieces: their first character by memchr, the rest compared.
    std::size_t compared = 0;
    for (std::size_t at = from; at + m <= n;) {
      const void* found = std::memchr(text.data() + at, piece.front(), n - m + 1 - at);
      if (found == nullptr) return kNone;
      const auto place = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
      // URLs are full of the characters pieces start with ("/", "."): the
      // second one turns most places away.
      if (m == 1 ||
          (text[place + 1] == piece[1] && std::memcmp(text.data() + place + 2, piece.data() + 2, m - 2) == 0)) {
        return place;
      }
      compared += m;
      at = place + 1;
      if (compared > 4 * (at - from) + 2 * m + 64) {
        from = at;
        break;
      }
    }
  }
#if defined(__SSE2__)
  else {
    const __m128i first = _mm_set1_epi8(piece.front()), last = _mm_set1_epi8(piece.back());
    std::size_t compared = 0, at = from;
    for (; at + 16 + m - 1 <= n; at += 16) {
      const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
      const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + m - 1));
      auto candidates = static_cast<std::uint32_t>(
          _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
      while (candidates != 0) {
        const std::size_t place = at + static_cast<std::size_t>(__builtin_ctz(candidates));
        if (std::memcmp(text.data() + place + 1, piece.data() + 1, m - 2) == 0) return place;
        compared += m;
        candidates &= candidates - 1;
      }
      if (compared > 4 * (at - from) + 2 * m + 64) break;
    }
    from = at;
    if (n - from < m) return kNone;
  }
#endif
  const void* found = ::memmem(text.data() + from, n - from, piece.data(), m);
  return found == nullptr ? kNone : static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
}

// The longest run of plain text in a segment, and where it is in it.
std::pair<std::string_view, std::size_t> LongestPiece(std::string_view segment) {
  std::string_view best;
  std::size_t at = 0;
  for (std::size_t start = 0; start <= segment.size();) {
    const std::size_t end = std::min(segment.find('^', start), segment.size());
    if (end - start > best.size()) {
      best = segment.substr(start, end - start);
      at = start;
    }
    start = end + 1;
  }
  return {best, at};
}

// The first start in [from, startLimit) where `segment` matches and
// `accept(start)` holds, or kNone. Every match holds the segment's longest
// run of plain text at the same place, so the C library's linear search
// for that run names the candidates in order; each is then compared
// whole. Once the comparisons outgrow a few times the text passed over,
// the rest is left to one shift-and pass.
template <typename Accept>
std::size_t FindSegment(std::string_view segment, std::string_view text, std::size_t from, std::size_t startLimit,
                        const Accept& accept) {
  const std::size_t n = text.size();
  const std::size_t limit = std::min(startLimit, n + 1);
  if (segment.empty()) {
    for (std::size_t start = from; start < limit; ++start) {
      if (accept(start)) return start;
    }
    return kNone;
  }
  const auto [piece, offset] = LongestPiece(segment);
  std::size_t compared = 0;
  if (piece.empty()) {
    // Separators only: any separator, or the end, is a candidate.
    for (std::size_t start = from; start < limit; ++start) {
      if (start < n && !IsSeparatorChar(text[start])) continue;
      if (accept(start) && SegmentEndAt(segment, text, start, compared) != kNone) return start;
      if (compared > 4 * (start - from) + 2 * segment.size() + 64) {
        return ShiftAnd(segment).Find(text, start + 1, startLimit, accept);
      }
    }
    return kNone;
  }
  for (std::size_t search = from + offset; search < n;) {
    const std::size_t at = FindPlain(text, search, piece);
    if (at == kNone) return kNone;
    const std::size_t start = at - offset;
    if (start >= limit) return kNone;
    if (accept(start) && SegmentEndAt(segment, text, start, compared) != kNone) return start;
    if (compared > 4 * (start - from) + 2 * segment.size() + 64) {
      return ShiftAnd(segment).Find(text, start + 1, startLimit, accept);
    }
    search = at + 1;
  }
  return kNone;
}

// A host-anchored first segment: tried at the start of the host and of
// each of its labels, a few places in all; a host of thousands of labels
// that keeps the comparisons going is left to one shift-and pass over it.
std::size_t FindAtLabel(std::string_view segment, std::string_view text, const PatternPlace& place) {
  const auto atLabel = [&](std::size_t start) {
    return start < place.hostEnd && (start == place.hostBegin || text[start - 1] == '.');
  };
  std::size_t compared = 0;
  for (std::size_t start = place.hostBegin; start < place.hostEnd;) {
    if (segment.empty() || (start < text.size() && Fits(segment[0], text[start]))) {
      if (SegmentEndAt(segment, text, start, compared) != kNone) return start;
    }
    ++compared;
    if (compared > 4 * (start - place.hostBegin) + 2 * segment.size() + 64) {
      return segment.empty() ? kNone : ShiftAnd(segment).Find(text, start + 1, place.hostEnd, atLabel);
    }
    const void* dot = std::memchr(text.data() + start, '.', place.hostEnd - start);
    if (dot == nullptr) break;
    start = static_cast<std::size_t>(static_cast<const char*>(dot) - text.data()) + 1;
  }
  return kNone;
}

// The segment ending exactly at the end of the text, starting at or after
// `from`.
template <typename Accept>
bool EndsWithSegment(std::string_view segment, std::string_view text, std::size_t from, const Accept& accept) {
  const std::size_t n = text.size();
  // Each "^" of a trailing run may stand for the end instead of a character.
  std::size_t trailing = 0;
  while (trailing < segment.size() && segment[segment.size() - 1 - trailing] == '^') ++trailing;
  for (std::size_t endless = 0; endless <= trailing; ++endless) {
    const std::size_t length = segment.size() - endless;
    if (length > n || n - length < from) continue;
    const std::size_t start = n - length;
    if (SegmentEndAt(segment, text, start) == n && accept(start)) return true;
  }
  return false;
}

}  // namespace

bool IsSeparatorChar(char c) {
  return !((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.' || c == '%');
}

bool MatchPattern(std::string_view pattern, std::string_view text, const PatternPlace& place) {
  const Anywhere anywhere;
  const auto atStart = [](std::size_t start) { return start == 0; };
  const auto atLabel = [&](std::size_t start) {
    return start < place.hostEnd && (start == place.hostBegin || text[start - 1] == '.');
  };
  auto star = pattern.find('*');
  const std::string_view first = pattern.substr(0, star);
  // The first segment, where the anchors say.
  std::size_t at;
  if (star == std::string_view::npos && place.rightAnchor) {
    if (place.leftAnchor) return EndsWithSegment(first, text, 0, atStart);
    if (place.hostAnchor) return EndsWithSegment(first, text, place.hostBegin, atLabel);
    return EndsWithSegment(first, text, 0, anywhere);
  }
  if (place.leftAnchor) {
    at = SegmentEndAt(first, text, 0);
  } else {
    const std::size_t start =
        place.hostAnchor ? FindAtLabel(first, text, place) : FindSegment(first, text, 0, text.size() + 1, anywhere);
    at = start == kNone ? kNone : SegmentEndAt(first, text, start);
  }
  if (at == kNone) return false;
  // Each later segment at its leftmost place after the one before.
  while (star != std::string_view::npos) {
    pattern.remove_prefix(star + 1);
    star = pattern.find('*');
    const std::string_view segment = pattern.substr(0, star);
    if (star == std::string_view::npos && place.rightAnchor) return EndsWithSegment(segment, text, at, anywhere);
    const std::size_t start = FindSegment(segment, text, at, text.size() + 1, anywhere);
    if (start == kNone) return false;
    at = SegmentEndAt(segment, text, start);
  }
  return true;
}

}  // namespace zelm
