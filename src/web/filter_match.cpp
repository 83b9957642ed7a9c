#include "web/filter_match.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace zelm {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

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

// The first start in [from, startLimit) where `segment` matches and
// `accept(start)` holds, or kNone. Candidates are tried directly while that
// costs little; once the comparisons outgrow a few times the text passed
// over, the rest is left to one shift-and pass.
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
  std::size_t compared = 0;
  for (std::size_t start = from; start < limit; ++start) {
    if (segment[0] != '^') {
      if (start >= n) return kNone;
      const void* found = std::memchr(text.data() + start, segment[0], std::min(limit, n) - start);
      if (found == nullptr) return kNone;
      start = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    } else {
      while (start < n && start < limit && !IsSeparatorChar(text[start])) ++start;
      if (start >= limit) return kNone;
    }
    // URLs are full of the characters segments start with ("/", "."): the
    // second one turns most candidates away.
    if (segment.size() > 1 && start + 1 < n && !Fits(segment[1], text[start + 1])) {
      compared += 2;
    } else if (SegmentEndAt(segment, text, start, compared) != kNone && accept(start)) {
      return start;
    }
    if (compared > 4 * (start - from) + 2 * segment.size() + 64) {
      return ShiftAnd(segment).Find(text, start + 1, startLimit, accept);
    }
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
  const auto anywhere = [](std::size_t) { return true; };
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
    const std::size_t start = place.hostAnchor ? FindSegment(first, text, place.hostBegin, place.hostEnd, atLabel)
                                               : FindSegment(first, text, 0, text.size() + 1, anywhere);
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
