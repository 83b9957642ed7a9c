#include "web/filter_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "web/filter_match.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelm {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsTwoLetterTld(std::string_view label) {
  return label.size() == 2 && label[0] >= 'a' && label[0] <= 'z' && label[1] >= 'a' && label[1] <= 'z';
}

// Second-level labels under which country domains register names
// ("bbc.co.uk", "uol.com.br", "asahi.or.jp").
bool IsCommonSecondLevel(std::string_view label) {
  static constexpr std::array<std::string_view, 24> kLabels{
      "co", "com", "net", "org", "gov", "edu", "ac", "or", "ne", "go", "gob", "mil",
      "nic", "info", "biz", "gen", "ltd", "plc", "sch", "nom", "web", "gv", "ed", "nhs"};
  return std::find(kLabels.begin(), kLabels.end(), label) != kLabels.end();
}

}  // namespace

std::uint32_t TokenHash(std::string_view token) { return HashCopy(token, HashLowerToken); }

bool IsAddress(std::string_view host) {
  return host.find(':') != std::string_view::npos ||
         std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

std::string_view RequestHost(std::string_view url) {
  const auto scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  // A plain loop: find_first_of searches the needle set once per character.
  std::size_t end = 0;
  while (end < rest.size() && rest[end] != '/' && rest[end] != '?' && rest[end] != '#') ++end;
  rest = rest.substr(0, end);
  // User information goes before the port is cut, so that in
  // "user:pass@host" the password is not mistaken for a port.
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (rest.starts_with('[')) return rest.substr(0, rest.find(']') + 1);  // an IPv6 address
  return rest.substr(0, rest.find(':'));
}

std::string_view RegistrableDomain(std::string_view host) {
  if (IsAddress(host)) return host;
  const auto last = host.rfind('.');
  if (last == std::string_view::npos || last == 0) return host;
  const auto second = host.rfind('.', last - 1);
  std::string_view twoLabels = second == std::string_view::npos ? host : host.substr(second + 1);
  if (second == std::string_view::npos || !IsTwoLetterTld(host.substr(last + 1)) ||
      !IsCommonSecondLevel(host.substr(second + 1, last - second - 1)) || second == 0) {
    return twoLabels;
  }
  const auto third = host.rfind('.', second - 1);
  return third == std::string_view::npos ? host : host.substr(third + 1);
}

// ---------------------------------------------------------------------------
// Deciding

// The names a site list can give the frame's host by, with their hashes
// as the rules' site entries keep them.
struct SiteNameSet {
  std::array<std::string_view, kMaxSiteNames + 1> names;
  std::array<std::uint32_t, kMaxSiteNames + 1> hashes;
  std::size_t count = 0;
  void Add(std::string_view name, std::uint32_t hash) {
    if (count == names.size()) return;
    names[count] = name;
    hashes[count++] = hash;
  }
  std::span<const std::string_view> Names() const { return {names.data(), count}; }
};

struct FilterEngine::Context {
  std::string_view url;    // as requested (for "$match-case")
  std::string_view lower;  // ASCII-lowercased
  std::size_t hostBegin = 0, hostEnd = 0;
  std::string_view frameHost;  // lowercased
  SiteNameSet frameSites;
  // Found only when a rule naming "name.*" is tried: few rules do.
  mutable SiteNameSet frameEntities;
  mutable bool entitiesFound = false;
  const SiteNameSet& FrameEntities() const {
    if (!entitiesFound) {
      entitiesFound = true;
      ForEachEntityName(frameHost, [this](std::string_view name) {
        frameEntities.Add(name, HashLowerEntity(name.data(), name.size()));
      });
    }
    return frameEntities;
  }
  ResourceTypeMask type = 0;
  std::uint8_t party = kFirstParty;
  std::uint8_t groups = kListRules;
  std::span<const std::uint32_t> slots;  // of the URL's tokens and the frame's sites, each once
};

std::size_t FilterEngine::MemoryBytes() const {
  std::size_t untokened = 0;
  for (const auto& rules : untokened_) untokened += rules.capacity() * sizeof(Filed);
  return LargeArrayFootprint(text_.capacity() + 1) + LargeArrayFootprint(filters_.capacity() * sizeof(Filter)) +
         LargeArrayFootprint(table_.capacity() * sizeof(Slot)) +
         LargeArrayFootprint(filed_.capacity() * sizeof(Filed)) + domains_.capacity() * sizeof(DomainEntry) +
         untokened + tokenBits_.capacity() * sizeof(std::uint64_t) + (cosmetic_ ? cosmetic_->MemoryBytes() : 0);
}

bool FilterEngine::DomainsAllow(const Filter& filter, const Context& context) const {
  const DomainEntry* const begin = domains_.data() + filter.domainsOffset;
  const DomainEntry* const end = begin + filter.domainsCount;
  bool included = false;
  // The rule's entries the frame's names hit, each found by halving the
  // entries sorted by hash, then compared whole.
  const auto visitHits = [&](const SiteNameSet& names, bool entity) {
    for (std::size_t i = 0; i < names.count; ++i) {
      const auto* entry = std::lower_bound(begin, end, names.hashes[i],
                                           [](const DomainEntry& e, std::uint32_t hash) { return e.hash < hash; });
      for (; entry != end && entry->hash == names.hashes[i]; ++entry) {
        if (entry->entity != entity || Text(entry->offset, entry->size) != names.names[i]) continue;
        if (entry->exclude) return false;
        included = true;
      }
    }
    return true;
  };
  if (!visitHits(context.frameSites, false) || (filter.namesEntities && !visitHits(context.FrameEntities(), true))) {
    return false;
  }
  return included || (filter.flags & kNamesSites) == 0;
}

bool FilterEngine::Matches(const Filter& filter, const Context& context) const {
  if ((filter.types & context.type) == 0 || (filter.party & context.party) == 0) return false;
  if (((filter.flags & kUltraLightOnly) ? kUltraLightRules : kListRules) & ~context.groups) return false;
  // The pattern first: its text was fetched ahead, the sites were not, and
  // most rules tried fail on the pattern.
  return PatternMatches(filter, context) && (filter.domainsCount == 0 || DomainsAllow(filter, context));
}

bool FilterEngine::PatternMatches(const Filter& filter, const Context& context) const {
  const std::string_view pattern = Text(filter.patternOffset, filter.patternSize);
  const std::string_view url = (filter.flags & kMatchCase) ? context.url : context.lower;
  // Most rules tried fail on their leading text, which a host-anchored or
  // left-anchored rule can only have in a few places.
  const std::string_view literal = pattern.substr(0, filter.literalSize);
  if (!literal.empty() && (filter.flags & kLeftAnchor) && !url.starts_with(literal)) return false;
  PatternPlace place;
  place.hostAnchor = (filter.flags & kHostAnchor) != 0;
  place.leftAnchor = (filter.flags & kLeftAnchor) != 0;
  place.rightAnchor = (filter.flags & kRightAnchor) != 0;
  place.hostBegin = context.hostBegin;
  place.hostEnd = context.hostEnd;
  return MatchPattern(pattern, url, place);
}

std::int64_t FilterEngine::FindSlot(std::uint32_t hash) const {
  if (table_.empty()) return -1;
  const std::size_t mask = table_.size() - 1;
  for (std::uint32_t at = SlotOf(hash, mask); table_[at].key != 0; at = static_cast<std::uint32_t>((at + 1) & mask)) {
    if (table_[at].key == hash + 1) return at;
  }
  return -1;
}

template <typename Visit>
const FilterEngine::Filter* FilterEngine::FindIn(Kind kind, const Context& context, const Visit& stop) const {
  const auto tryRule = [&](const Filed& filed) {
    return (filed.types & context.type) != 0 && (filed.party & context.party) != 0 &&
           Matches(filters_[filed.id], context) && stop(filters_[filed.id]);
  };
  for (const Filed& filed : untokened_[kind]) {
    if (tryRule(filed)) return &filters_[filed.id];
  }
  for (std::uint32_t at : context.slots) {
    const Slot& slot = table_[at];
    if ((slot.kinds & (1u << kind)) == 0) continue;
    if (slot.Single()) {
      if (tryRule({slot.start, slot.end, slot.types, slot.party, kind})) return &filters_[slot.start];
      continue;
    }
    // The run is ordered by kind.
    for (std::uint32_t k = slot.start; k < slot.end && filed_[k].kind <= kind; ++k) {
      if (filed_[k].kind == kind && tryRule(filed_[k])) return &filters_[filed_[k].id];
    }
  }
  return nullptr;
}

const FilterEngine::Filter* FilterEngine::FindIn(Kind kind, const Context& context) const {
  return FindIn(kind, context, [](const Filter&) { return true; });
}

namespace {

// Up to N values on the stack, any more on the heap.
template <std::size_t N>
class SmallList {
 public:
  SmallList() = default;
  SmallList(const SmallList&) = delete;
  SmallList& operator=(const SmallList&) = delete;

  void Add(std::uint32_t value) {
    if (size_ == capacity_) Grow();
    data_[size_++] = value;
  }
  std::span<const std::uint32_t> View() const { return {data_, size_}; }
  // Keeps, in order, the values for which `keep(value)` holds.
  template <typename Keep>
  void KeepIf(Keep&& keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      if (keep(data_[i])) data_[kept++] = data_[i];
    }
    size_ = kept;
  }
  bool Contains(std::uint32_t value) const { return std::find(data_, data_ + size_, value) != data_ + size_; }
  std::size_t Size() const { return size_; }
  void SortUnique() {
    std::sort(data_, data_ + size_);
    size_ = static_cast<std::size_t>(std::unique(data_, data_ + size_) - data_);
  }

 private:
  [[gnu::noinline]] void Grow() {
    if (heap_.empty()) heap_.assign(data_, data_ + size_);
    heap_.resize(size_ * 2);
    data_ = heap_.data();
    capacity_ = heap_.size();
  }

  std::array<std::uint32_t, N> stack_;
  std::vector<std::uint32_t> heap_;
  std::uint32_t* data_ = stack_.data();
  std::size_t size_ = 0, capacity_ = N;
};

}  // namespace

class FilterEngine::SlotList : public SmallList<256> {};

// A URL lowercased, with one bit per byte telling whether it is a letter or
// a digit, so that its tokens are found a word of bits at a time rather
// than with a branch per byte. Kept on the stack for all but unusually
// long URLs.
class FilterEngine::LowercaseUrl {
 public:
  explicit LowercaseUrl(std::string_view url) : size_(url.size()) {
    // Whole blocks of 16 bytes, and room after them for the eight-byte
    // reads of the token hash.
    const std::size_t blocks = (size_ + 15) / 16;
    const std::size_t bytes = blocks * 16 + kHashPadding;
    const std::size_t words = (blocks * 16 + 63) / 64;
    text_ = stackText_.data();
    bits_ = stackBits_.data();
    if (bytes > stackText_.size()) {
      heapText_.resize(bytes);
      heapBits_.resize(words);
      text_ = heapText_.data();
      bits_ = heapBits_.data();
    }
    if (size_ > 0) std::memcpy(text_, url.data(), size_);  // an empty view may hold no pointer
    std::memset(text_ + size_, 0, bytes - size_);
    std::fill(bits_, bits_ + words, 0);
    for (std::size_t block = 0; block < blocks; ++block) {
      const std::uint32_t mask = LowerBlock(text_ + block * 16);
      bits_[block / 4] |= std::uint64_t{mask} << (16 * (block % 4));
    }
  }
  LowercaseUrl(const LowercaseUrl&) = delete;
  LowercaseUrl& operator=(const LowercaseUrl&) = delete;

  std::string_view Text() const { return {text_, size_}; }
  // Calls `visit(token)` for each run of letters and digits, in order.
  template <typename Visit>
  void ForEachToken(Visit&& visit) const {
    for (std::size_t at = NextBit(0, true); at < size_;) {
      const std::size_t end = NextBit(at, false);
      visit(text_ + at, end - at);
      at = NextBit(end, true);
    }
  }

 private:
  // Lowercases 16 bytes in place; bit i of the result is set when byte i
  // is then a letter or a digit.
  static std::uint32_t LowerBlock(char* block) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
    const auto within = [](__m128i v, char low, char high) {
      return _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(static_cast<char>(low - 1))),
                           _mm_cmplt_epi8(v, _mm_set1_epi8(static_cast<char>(high + 1))));
    };
    const __m128i lower = _mm_add_epi8(bytes, _mm_and_si128(within(bytes, 'A', 'Z'), _mm_set1_epi8(0x20)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(block), lower);
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(within(lower, 'a', 'z'), within(lower, '0', '9'))));
#else
    std::uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) {
      block[i] = Lower(block[i]);
      if ((block[i] >= 'a' && block[i] <= 'z') || (block[i] >= '0' && block[i] <= '9')) mask |= 1u << i;
    }
    return mask;
#endif
  }
  // The first byte at or after `from` whose bit is `set`, or the end of
  // the blocks (whose padding bytes are never letters or digits).
  std::size_t NextBit(std::size_t from, bool set) const {
    const std::size_t words = (size_ + 63) / 64;
    std::size_t word = from / 64;
    if (word >= words) return words * 64;
    std::uint64_t bits = (set ? bits_[word] : ~bits_[word]) & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++word == words) return words * 64;
      bits = set ? bits_[word] : ~bits_[word];
    }
    return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
  }

  std::size_t size_;
  char* text_;
  std::uint64_t* bits_;
  std::array<char, 2048 + kHashPadding> stackText_;
  std::array<std::uint64_t, 2048 / 64> stackBits_;
  std::vector<char> heapText_;
  std::vector<std::uint64_t> heapBits_;
};

void FilterEngine::Prepare(const BlockRequest& request, std::string_view lowerUrl, Context& context) const {
  context.url = request.url;
  context.lower = lowerUrl;
  const std::string_view host = RequestHost(context.lower);
  context.hostBegin = host.empty() ? 0 : static_cast<std::size_t>(host.data() - context.lower.data());
  context.hostEnd = context.hostBegin + host.size();
  context.type = TypeBit(request.type);
  context.groups = request.groups;
  const std::string_view frameRegistrable = RegistrableDomain(LastDnsLabels(context.frameHost));
  const bool thirdParty = !host.empty() && !context.frameHost.empty() && host != context.frameHost &&
                          RegistrableDomain(host) != frameRegistrable;
  context.party = thirdParty ? kThirdParty : kFirstParty;
  ForEachHostName(context.frameHost, frameRegistrable, [&](std::string_view name) {
    context.frameSites.Add(name, HashLowerSite(name.data(), name.size()));
  });
}

namespace {

// The frame's host lowercased, with the padding the hashes read.
class FrameHost {
 public:
  explicit FrameHost(std::string_view frameUrl) {
    const std::string_view raw = RequestHost(frameUrl);
    text_ = stack_.data();
    if (raw.size() + kHashPadding > stack_.size()) {
      heap_.resize(raw.size() + kHashPadding);
      text_ = heap_.data();
    }
    for (std::size_t i = 0; i < raw.size(); ++i) text_[i] = Lower(raw[i]);
    std::memset(text_ + raw.size(), 0, kHashPadding);
    size_ = raw.size();
  }
  FrameHost(const FrameHost&) = delete;
  FrameHost& operator=(const FrameHost&) = delete;
  std::string_view Text() const { return {text_, size_}; }

 private:
  std::array<char, 256 + kHashPadding> stack_;
  std::string heap_;
  char* text_;
  std::size_t size_;
};

}  // namespace

void FilterEngine::FindSlots(const LowercaseUrl& tokens, Context& context, SlotList& slots) const {
  // The table slots of the URL's tokens, then of the frame's host names
  // (for rules filed by site), each once. Most of a decision's time goes
  // to waiting for memory: the token bits, the table and the rules are far
  // larger than the processor's caches. So the work runs in stages over all
  // keys, each stage first asking for the memory of the next, so that the
  // waits overlap instead of adding up.
  SmallList<256> keys;
  const auto addKey = [&](std::uint32_t key) {
    __builtin_prefetch(&tokenBits_[((key * 0x9E3779B1u) >> tokenBitsShift_) >> 6]);
    keys.Add(key);
  };
  tokens.ForEachToken([&](const char* token, std::size_t size) { addKey(HashLowerToken(token, size)); });
  for (std::size_t i = 0; i < context.frameSites.count; ++i) addKey(context.frameSites.hashes[i]);
  keys.KeepIf([&](std::uint32_t key) {
    if (!MayHaveToken(key)) return false;
    __builtin_prefetch(&table_[SlotOf(key, table_.size() - 1)]);
    return true;
  });
  for (const std::uint32_t key : keys.View()) {
    const std::int64_t slot = FindSlot(key);
    if (slot < 0) continue;
    const Slot& entry = table_[static_cast<std::size_t>(slot)];
    if ((entry.types & context.type) == 0 || (entry.party & context.party) == 0) continue;
    // A long URL may hold thousands of filed tokens: past a few, the
    // repeats are taken out at the end instead of looked for each time.
    if (slots.Size() < 64 && slots.Contains(static_cast<std::uint32_t>(slot))) continue;
    slots.Add(static_cast<std::uint32_t>(slot));
    if (entry.Single()) {
      __builtin_prefetch(&filters_[entry.start]);
      __builtin_prefetch(text_.data() + entry.end);
    } else {
      __builtin_prefetch(&filed_[entry.start]);
    }
  }
  if (slots.Size() >= 64) slots.SortUnique();
  for (const std::uint32_t at : slots.View()) {
    if (table_[at].Single()) continue;
    for (std::uint32_t k = table_[at].start; k < table_[at].end; ++k) {
      const Filed& filed = filed_[k];
      if ((filed.types & context.type) == 0 || (filed.party & context.party) == 0) continue;
      __builtin_prefetch(&filters_[filed.id]);
      __builtin_prefetch(text_.data() + filed.patternOffset);
    }
  }
  context.slots = slots.View();
}

BlockDecision FilterEngine::Decide(const BlockRequest& request) const {
  const LowercaseUrl lowerUrl(request.url);
  const FrameHost frameHost(request.frameUrl);
  Context context;
  context.frameHost = frameHost.Text();
  Prepare(request, lowerUrl.Text(), context);
  SlotList slots;
  FindSlots(lowerUrl, context, slots);

  if (const Filter* hit = FindIn(kImportantRules, context)) return {true, Text(hit->textOffset, hit->textSize)};
  const Filter* block = FindIn(kBlockingRules, context);
  if (block == nullptr) return {};
  if (const Filter* exception = FindIn(kExceptionRules, context)) {
    return {false, Text(exception->textOffset, exception->textSize)};
  }
  return {true, Text(block->textOffset, block->textSize)};
}

CosmeticAnswer FilterEngine::Cosmetics(const CosmeticRequest& request) const {
  CosmeticAnswer answer;
  if (!cosmetic_) return answer;
  // The frame's own address decides its element-hiding exceptions, as a
  // page of its own.
  const LowercaseUrl lowerUrl(request.frameUrl);
  const FrameHost frameHost(request.frameUrl);
  Context context;
  context.frameHost = frameHost.Text();
  Prepare({request.frameUrl, request.frameUrl, ResourceType::Document, kListRules}, lowerUrl.Text(), context);
  SlotList slots;
  FindSlots(lowerUrl, context, slots);
  std::uint8_t off = 0;
  FindIn(kHideExceptionRules, context, [&off](const Filter& rule) {
    off |= rule.hideExceptions;
    return off == (kGenericHide | kSpecificHide);
  });
  CosmeticFrame frame;
  frame.hostNames = context.frameSites.Names();
  frame.entityNames = context.FrameEntities().Names();
  frame.hostRules = request.hostRules;
  frame.genericRules = (off & kGenericHide) == 0;
  frame.specificRules = (off & kSpecificHide) == 0;
  frame.classes = request.classes;
  frame.ids = request.ids;
  frame.hrefTokens = request.hrefTokens;
  cosmetic_->Collect(frame, answer.selectors);
  answer.genericRules = frame.genericRules;
  return answer;
}

}  // namespace zelm
