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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelm {
namespace {

enum FilterFlag : std::uint8_t {
  kException = 1,
  kImportant = 2,
  kMatchCase = 4,
  kHostAnchor = 8,
  kLeftAnchor = 16,
  kRightAnchor = 32,
};

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsTokenChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// "^" stands for one character that cannot be part of a host name or a
// number, or for the end of the URL.
bool IsSeparator(char c) {
  return !(IsTokenChar(c) || (c >= 'A' && c <= 'Z') || c == '_' || c == '-' || c == '.' || c == '%');
}

// Matches `pattern` ("*" any run, "^" a separator) against `text` from its
// start; `openStart` lets the match begin anywhere, `openEnd` end anywhere.
// The one remembered star makes it linear in practice, as for shell globs.
bool Glob(std::string_view pattern, std::string_view text, bool openStart, bool openEnd) {
  std::size_t p = 0, t = 0;
  bool haveStar = openStart;
  std::size_t starP = 0, starT = 0;
  while (true) {
    if (p == pattern.size()) {
      if (openEnd || t == text.size()) return true;
    } else if (pattern[p] == '*') {
      haveStar = true;
      starP = ++p;
      starT = t;
      continue;
    } else if (t < text.size() &&
               (pattern[p] == '^' ? IsSeparator(text[t]) : pattern[p] == text[t])) {
      ++p;
      ++t;
      continue;
    } else if (pattern[p] == '^' && t == text.size()) {
      ++p;
      continue;
    }
    if (!haveStar || starT >= text.size()) return false;
    p = starP;
    t = ++starT;
  }
}

// Hash of lowercase text, read eight bytes at a time: a decision hashes
// every token of the URL, and one multiplication per byte would be most of
// its cost. `text[size, size + kHashPadding)` must be readable; those bytes
// are masked off.
constexpr std::size_t kHashPadding = 8;
inline std::uint32_t HashLower(const char* text, std::size_t size, std::uint64_t seed) {
  constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  std::uint64_t hash = seed ^ size;
  for (std::size_t at = 0; at < size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text + at, sizeof word);
    if (const std::size_t left = size - at; left < 8) {
      const std::uint64_t keep = (std::uint64_t{1} << (8 * left)) - 1;
      word &= std::endian::native == std::endian::little ? keep : ~(~std::uint64_t{0} >> (8 * left));
    }
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  const auto folded = static_cast<std::uint32_t>(hash ^ (hash >> 32));
  return folded == 0xFFFFFFFFu ? 0u : folded;  // the index stores hash + 1
}

// URL tokens and sites (for rules filed by site) hash apart.
inline std::uint32_t HashLowerToken(const char* text, std::size_t size) {
  return HashLower(text, size, 0x243F6A8885A308D3ull);
}
inline std::uint32_t HashLowerSite(const char* text, std::size_t size) {
  return HashLower(text, size, 0x13198A2E03707344ull);
}

// `hash(text, size)` of a copy of `text` lowercased, with the padding.
template <typename Hash>
std::uint32_t HashCopy(std::string_view text, Hash hash) {
  char padded[64 + kHashPadding];
  std::string heap;
  char* to = padded;
  if (text.size() > 64) {
    heap.resize(text.size() + kHashPadding);
    to = heap.data();
  }
  for (std::size_t i = 0; i < text.size(); ++i) to[i] = Lower(text[i]);
  std::memset(to + text.size(), 0, kHashPadding);
  return hash(to, text.size());
}

// Whether `literal` is written in `text` at `at`. Most rules tried differ
// at the first byte, which is compared before calling memcmp.
bool LiteralAt(std::string_view text, std::size_t at, std::string_view literal) {
  if (at > text.size() || text.size() - at < literal.size()) return false;
  return literal.empty() ||
         (text[at] == literal[0] && std::memcmp(text.data() + at + 1, literal.data() + 1, literal.size() - 1) == 0);
}

// The first place from `from` where `literal` (not empty) is written in
// `text`: memchr finds its first byte, and the second is compared before
// the rest, as URLs are full of the bytes rules start with ("/", ".").
std::size_t FindLiteral(std::string_view text, std::string_view literal, std::size_t from) {
  if (from > text.size() || text.size() - from < literal.size()) return std::string_view::npos;
  const char* const base = text.data();
  const char* const last = base + (text.size() - literal.size());  // the last possible start
  for (const char* at = base + from; at <= last; ++at) {
    at = static_cast<const char*>(std::memchr(at, literal[0], static_cast<std::size_t>(last - at) + 1));
    if (at == nullptr) break;
    if (literal.size() == 1 ||
        (at[1] == literal[1] && std::memcmp(at + 2, literal.data() + 2, literal.size() - 2) == 0)) {
      return static_cast<std::size_t>(at - base);
    }
  }
  return std::string_view::npos;
}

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

bool IsAddress(std::string_view host) {
  return host.find(':') != std::string_view::npos ||
         std::all_of(host.begin(), host.end(), [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

bool HostMatchesDomain(std::string_view host, std::string_view domain) {
  if (domain.ends_with(".*")) {
    // "name.*": the name under any public suffix.
    const std::string_view name = domain.substr(0, domain.size() - 1);  // keeps the dot
    for (std::size_t at = 0; at < host.size();) {
      if (host.substr(at).starts_with(name) && host.size() > at + name.size()) return true;
      const auto dot = host.find('.', at);
      if (dot == std::string_view::npos) break;
      at = dot + 1;
    }
    return false;
  }
  return host == domain ||
         (host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.');
}

// How common a token is in URLs: 2 for those in nearly every URL, 1 for
// those in very many, 0 for the rest. A rule filed under a common token
// would be tried for most requests.
std::uint8_t CommonTokenTier(std::string_view token) {
  static constexpr std::array<std::string_view, 4> kEverywhere{"http", "https", "www", "com"};
  static constexpr std::array<std::string_view, 36> kCommon{
      "net", "org", "html", "htm", "php", "js", "css", "jpg", "jpeg", "png", "gif", "svg",
      "webp", "json", "cdn", "static", "assets", "min", "img", "images", "image", "api", "v1", "v2",
      "id", "en", "de", "ru", "uk", "io", "co", "utm", "source", "src", "info", "mail"};
  if (token.size() > 6) return 0;
  if (std::find(kEverywhere.begin(), kEverywhere.end(), token) != kEverywhere.end()) return 2;
  return token.size() <= 2 || std::find(kCommon.begin(), kCommon.end(), token) != kCommon.end() ? 1 : 0;
}

// Appends to `tokens` the tokens of a pattern that a matching URL must
// contain whole: runs of letters and digits bounded on both sides by
// something that is not a wildcard. `common` gets how common each is in URLs.
void AppendCandidateTokens(const FilterRule& rule, LargeArray<std::uint32_t>& tokens, std::vector<std::uint8_t>& common) {
  const std::string& pattern = rule.pattern;
  const std::size_t first = tokens.size();
  char run[64];
  for (std::size_t i = 0; i < pattern.size();) {
    if (!IsTokenChar(Lower(pattern[i]))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t length = 0;
    for (; i < pattern.size() && IsTokenChar(Lower(pattern[i])); ++i, ++length) {
      if (length < sizeof run) run[length] = Lower(pattern[i]);
    }
    const bool leftBound = start == 0 ? (rule.hostAnchor || rule.leftAnchor) : pattern[start - 1] != '*';
    const bool rightBound = i == pattern.size() ? rule.rightAnchor : pattern[i] != '*';
    if (!leftBound || !rightBound) continue;
    const std::uint32_t hash = TokenHash(std::string_view(pattern).substr(start, length));
    if (std::find(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end(), hash) != tokens.end()) continue;
    tokens.push_back(hash);
    common.push_back(length <= sizeof run ? CommonTokenTier(std::string_view(run, length)) : 0);
  }
}

// Counts of 32-bit keys in one flat open-addressing table, sized for the
// number of keys it may see (a list has some hundred thousand tokens, so a
// larger table would mostly be time spent clearing memory).
class KeyCounter {
 public:
  explicit KeyCounter(std::size_t keys) : slots_(keys + keys / 8 + 1) {}
  void Prefetch(std::uint32_t key) const { __builtin_prefetch(&slots_[Home(key)]); }
  void Add(std::uint32_t key) { ++Find(key).count; }
  std::uint32_t Count(std::uint32_t key) { return Find(key).count; }

 private:
  struct Slot {
    std::uint32_t key = 0;  // key + 1; 0 marks an empty slot
    std::uint32_t count = 0;
  };
  std::size_t Home(std::uint32_t key) const {
    return static_cast<std::size_t>((std::uint64_t{key * 2654435761u} * slots_.size()) >> 32);
  }
  Slot& Find(std::uint32_t key) {
    std::size_t at = Home(key);
    while (slots_[at].key != 0 && slots_[at].key != key + 1) at = at + 1 == slots_.size() ? 0 : at + 1;
    slots_[at].key = key + 1;
    return slots_[at];
  }
  LargeArray<Slot> slots_;
};

// Lookups of the rule texts named by "$badfilter" without a copy of each
// rule's text.
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// Rules whose pattern has only tokens in nearly every URL but which apply
// on named sites only are filed under those sites instead; a decision adds
// the keys of the frame's host and its parent domains to the URL's tokens.
std::uint32_t SiteKey(std::string_view host) { return HashCopy(host, HashLowerSite); }

constexpr std::uint32_t SlotOf(std::uint32_t key, std::size_t mask) {
  return static_cast<std::uint32_t>((key * 2654435761u) & mask);
}

}  // namespace

std::uint32_t TokenHash(std::string_view token) { return HashCopy(token, HashLowerToken); }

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
// Building

struct FilterEngineBuilder::Pending {
  std::shared_ptr<FilterEngine> engine = std::shared_ptr<FilterEngine>(new FilterEngine());
  LargeArray<std::uint32_t> tokenStarts;  // per rule, into `tokens`; one more at the end
  LargeArray<std::uint32_t> tokens;
  std::vector<std::uint8_t> commonTokens;  // per token, CommonTokenTier
  std::unordered_set<std::string, TextHash, std::equal_to<>> cancelled;  // texts named by "$badfilter" lines
};

FilterEngineBuilder::FilterEngineBuilder() : pending_(std::make_unique<Pending>()) {}
FilterEngineBuilder::~FilterEngineBuilder() = default;

FilterListCounts FilterEngineBuilder::AddList(std::string_view text) {
  FilterListCounts counts;
  FilterRule rule;
  FilterEngine& engine = *pending_->engine;
  // Room for the whole list up front: the rules' texts are parts of the
  // list, their patterns and sites mostly parts of those texts, and no
  // list has more rules than lines.
  engine.text_.reserve(engine.text_.size() + text.size() + text.size() / 16);
  engine.filters_.reserve(engine.filters_.size() + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  pending_->tokenStarts.reserve(engine.filters_.capacity());
  pending_->tokens.reserve(pending_->tokens.size() + text.size() / 8);
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++counts.lines;
    const LineKind kind = ParseFilterLine(line, rule);
    if (kind == LineKind::Unsupported) ++counts.unsupported;
    if (kind != LineKind::Network) continue;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (rule.badfilter) {
      pending_->cancelled.insert(WithoutBadfilterOption(line));
      continue;
    }
    ++counts.rules;
    pending_->tokenStarts.push_back(static_cast<std::uint32_t>(pending_->tokens.size()));
    AppendCandidateTokens(rule, pending_->tokens, pending_->commonTokens);

    FilterEngine::Filter filter{};
    filter.textOffset = static_cast<std::uint32_t>(engine.text_.size());
    filter.textSize = static_cast<std::uint32_t>(line.size());
    engine.text_ += line;
    // The pattern and the sites are stored as parts of the rule's text when
    // they are written there as they are kept (lowercase), else added.
    const auto store = [&engine, &line, &filter](std::string_view piece) {
      const auto within = line.find(piece);
      if (within != std::string_view::npos) return static_cast<std::uint32_t>(filter.textOffset + within);
      const auto offset = static_cast<std::uint32_t>(engine.text_.size());
      engine.text_ += piece;
      return offset;
    };
    filter.patternOffset = store(rule.pattern);
    filter.patternSize = static_cast<std::uint32_t>(rule.pattern.size());
    std::size_t literal = 0;
    while (literal < rule.pattern.size() && rule.pattern[literal] != '*' && rule.pattern[literal] != '^') ++literal;
    filter.literalSize = static_cast<std::uint16_t>(std::min<std::size_t>(literal, 0xFFFF));
    filter.domainsOffset = static_cast<std::uint32_t>(engine.domains_.size());
    for (bool exclude : {true, false}) {
      for (const std::string& domain : exclude ? rule.excludeDomains : rule.includeDomains) {
        engine.domains_.push_back(
            {store(domain), static_cast<std::uint16_t>(std::min<std::size_t>(domain.size(), 0xFFFF)), exclude});
      }
    }
    filter.domainsCount = static_cast<std::uint16_t>(
        std::min<std::size_t>(engine.domains_.size() - filter.domainsOffset, 0xFFFF));
    filter.types = rule.types;
    filter.party = rule.party;
    filter.flags = static_cast<std::uint8_t>((rule.exception ? kException : 0) | (rule.important ? kImportant : 0) |
                                             (rule.matchCase ? kMatchCase : 0) | (rule.hostAnchor ? kHostAnchor : 0) |
                                             (rule.leftAnchor ? kLeftAnchor : 0) | (rule.rightAnchor ? kRightAnchor : 0));
    engine.filters_.push_back(filter);
  }
  return counts;
}

// Whether a rule applies only on sites named exactly (no "name.*"), so
// that it can be filed under them.
bool FilterEngine::SiteIndexable(const Filter& filter) const {
  bool any = false;
  for (std::uint32_t d = filter.domainsOffset; d < filter.domainsOffset + filter.domainsCount; ++d) {
    const DomainEntry& entry = domains_[d];
    if (entry.exclude) continue;
    if (Text(entry.offset, entry.size).ends_with(".*")) return false;
    any = true;
  }
  return any;
}

std::shared_ptr<const FilterEngine> FilterEngineBuilder::Build() {
  Pending& in = *pending_;
  std::shared_ptr<FilterEngine> engine = std::move(in.engine);
  in.tokenStarts.push_back(static_cast<std::uint32_t>(in.tokens.size()));

  // How many rules share each token; the table is far larger than the
  // processor's caches, so each key's slot is asked for well before use.
  constexpr std::size_t kAhead = 16;
  KeyCounter counter(in.tokens.size());
  for (std::size_t k = 0; k < in.tokens.size(); ++k) {
    if (k + kAhead < in.tokens.size()) counter.Prefetch(in.tokens[k + kAhead]);
    counter.Add(in.tokens[k]);
  }
  LargeArray<std::uint32_t> counts(in.tokens.size());
  for (std::size_t k = 0; k < in.tokens.size(); ++k) {
    if (k + kAhead < in.tokens.size()) counter.Prefetch(in.tokens[k + kAhead]);
    counts[k] = counter.Count(in.tokens[k]);
  }

  // A rule under a key, in the order the table keeps them.
  struct Entry {
    std::uint32_t key;
    FilterEngine::Kind kind;
    std::uint32_t id;
    FilterEngine::Filed filed;
    bool operator<(const Entry& other) const {
      return std::tie(key, kind, id) < std::tie(other.key, other.kind, other.id);
    }
  };
  LargeArray<Entry> entries;
  entries.reserve(engine->filters_.size() + engine->filters_.size() / 8);
  std::size_t live = 0;
  for (std::uint32_t id = 0; id < engine->filters_.size(); ++id) {
    const FilterEngine::Filter& filter = engine->filters_[id];
    if (!in.cancelled.empty() && in.cancelled.contains(engine->Text(filter.textOffset, filter.textSize))) {
      continue;
    }
    ++live;
    const FilterEngine::Kind kind = (filter.flags & kException)   ? FilterEngine::kExceptionRules
                                    : (filter.flags & kImportant) ? FilterEngine::kImportantRules
                                                                  : FilterEngine::kBlockingRules;
    const FilterEngine::Filed filed{id, filter.patternOffset, filter.types, filter.party, kind};
    // The token fewest other rules share, avoiding those in nearly every URL.
    std::uint64_t bestScore = UINT64_MAX;
    std::uint32_t best = 0;
    for (std::uint32_t k = in.tokenStarts[id]; k < in.tokenStarts[id + 1]; ++k) {
      const std::uint64_t score = counts[k] + std::uint64_t{in.commonTokens[k]} * 1'000'000u;
      if (score < bestScore) {
        bestScore = score;
        best = in.tokens[k];
      }
    }
    if (bestScore >= 1'000'000u && engine->SiteIndexable(filter)) {
      for (std::uint32_t d = filter.domainsOffset; d < filter.domainsOffset + filter.domainsCount; ++d) {
        const FilterEngine::DomainEntry& entry = engine->domains_[d];
        if (!entry.exclude) entries.push_back({SiteKey(engine->Text(entry.offset, entry.size)), kind, id, filed});
      }
    } else if (bestScore == UINT64_MAX) {
      engine->untokened_[kind].push_back(filed);
    } else {
      entries.push_back({best, kind, id, filed});
    }
  }
  engine->liveRules_ = live;
  for (auto& untokened : engine->untokened_) untokened.shrink_to_fit();

  std::sort(entries.begin(), entries.end());
  std::size_t keys = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) keys += (i == 0 || entries[i].key != entries[i - 1].key);
  std::size_t size = 16;
  // Most keys hold a single rule, and the token bits turn away most
  // lookups of absent keys before they probe, so the table can be two
  // thirds full.
  while (size < keys * 3 / 2) size *= 2;
  engine->table_.assign(size, FilterEngine::Slot{});
  std::size_t bits = 1u << 12;
  while (bits < 16 * keys && bits < (1u << 21)) bits *= 2;
  engine->tokenBits_.assign(bits / 64, 0);
  engine->tokenBitsShift_ = static_cast<unsigned>(32 - std::countr_zero(bits));
  for (std::size_t i = 0; i < entries.size();) {
    const std::uint32_t key = entries[i].key;
    std::size_t end = i;
    while (end < entries.size() && entries[end].key == key) ++end;
    FilterEngine::Slot slot;
    slot.key = key + 1;
    for (std::size_t k = i; k < end; ++k) {
      const FilterEngine::Filed& filed = entries[k].filed;
      slot.types = static_cast<ResourceTypeMask>(slot.types | filed.types);
      slot.party = static_cast<std::uint8_t>(slot.party | filed.party);
      slot.kinds = static_cast<std::uint8_t>(slot.kinds | (1u << filed.kind));
    }
    if (end - i == 1) {
      slot.start = entries[i].filed.id;
      slot.end = entries[i].filed.patternOffset;
      slot.kinds |= FilterEngine::Slot::kSingleRule;
    } else {
      slot.start = static_cast<std::uint32_t>(engine->filed_.size());
      for (std::size_t k = i; k < end; ++k) engine->filed_.push_back(entries[k].filed);
      slot.end = static_cast<std::uint32_t>(engine->filed_.size());
    }
    i = end;
    std::uint32_t at = SlotOf(key, size - 1);
    while (engine->table_[at].key != 0) at = static_cast<std::uint32_t>((at + 1) & (size - 1));
    engine->table_[at] = slot;
    const std::uint32_t bit = (key * 0x9E3779B1u) >> engine->tokenBitsShift_;
    engine->tokenBits_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
  }
  // Copying an array to its exact size costs more time than the memory it
  // frees is worth unless much of it is unused (lists of mostly cosmetic
  // rules).
  const auto trim = [](auto& array) {
    if (array.capacity() > array.size() + array.size() / 2) array.shrink_to_fit();
  };
  trim(engine->text_);
  trim(engine->filters_);
  engine->filed_.shrink_to_fit();
  engine->domains_.shrink_to_fit();
  pending_ = std::make_unique<Pending>();
  return engine;
}

// ---------------------------------------------------------------------------
// Deciding

struct FilterEngine::Context {
  std::string_view url;    // as requested (for "$match-case")
  std::string_view lower;  // ASCII-lowercased
  std::size_t hostBegin = 0, hostEnd = 0;
  std::string_view frameHost;  // lowercased
  ResourceTypeMask type = 0;
  std::uint8_t party = kFirstParty;
  std::span<const std::uint32_t> slots;  // of the URL's tokens and the frame's sites, each once
};

std::size_t FilterEngine::MemoryBytes() const {
  std::size_t untokened = 0;
  for (const auto& rules : untokened_) untokened += rules.capacity() * sizeof(Filed);
  return LargeArrayFootprint(text_.capacity() + 1) + LargeArrayFootprint(filters_.capacity() * sizeof(Filter)) +
         LargeArrayFootprint(table_.capacity() * sizeof(Slot)) + LargeArrayFootprint(filed_.capacity() * sizeof(Filed)) +
         domains_.capacity() * sizeof(DomainEntry) + untokened + tokenBits_.capacity() * sizeof(std::uint64_t);
}

bool FilterEngine::DomainsAllow(const Filter& filter, std::string_view frameHost) const {
  bool anyInclude = false, included = false;
  for (std::uint32_t i = filter.domainsOffset; i < filter.domainsOffset + filter.domainsCount; ++i) {
    const DomainEntry& entry = domains_[i];
    const bool matches = HostMatchesDomain(frameHost, Text(entry.offset, entry.size));
    if (entry.exclude && matches) return false;
    if (!entry.exclude) {
      anyInclude = true;
      included = included || matches;
    }
  }
  return !anyInclude || included;
}

bool FilterEngine::Matches(const Filter& filter, const Context& context) const {
  if ((filter.types & context.type) == 0 || (filter.party & context.party) == 0) return false;
  // The pattern first: its text was fetched ahead, the sites were not, and
  // most rules tried fail on the pattern.
  return PatternMatches(filter, context) && (filter.domainsCount == 0 || DomainsAllow(filter, context.frameHost));
}

bool FilterEngine::PatternMatches(const Filter& filter, const Context& context) const {
  const std::string_view pattern = Text(filter.patternOffset, filter.patternSize);
  // The leading text up to the first wildcard is compared as it is; only
  // the rest needs the wildcard matcher.
  const std::string_view literal = pattern.substr(0, filter.literalSize);
  const std::string_view rest = pattern.substr(filter.literalSize);
  const std::string_view url = (filter.flags & kMatchCase) ? context.url : context.lower;
  const bool openEnd = (filter.flags & kRightAnchor) == 0;
  const auto matchesAt = [&](std::size_t at) {
    return LiteralAt(url, at, literal) && Glob(rest, url.substr(at + literal.size()), false, openEnd);
  };
  if (filter.flags & kHostAnchor) {
    // At the start of the host or of any of its labels.
    for (std::size_t at = context.hostBegin; at < context.hostEnd; ++at) {
      if ((at == context.hostBegin || url[at - 1] == '.') && matchesAt(at)) return true;
    }
    return false;
  }
  if (filter.flags & kLeftAnchor) return matchesAt(0);
  // Anywhere: only where the literal text occurs, found with a fast
  // substring search.
  if (literal.empty()) return Glob(pattern, url, true, openEnd);
  for (auto at = FindLiteral(url, literal, 0); at != std::string_view::npos; at = FindLiteral(url, literal, at + 1)) {
    if (Glob(rest, url.substr(at + literal.size()), false, openEnd)) return true;
  }
  return false;
}

std::int64_t FilterEngine::FindSlot(std::uint32_t hash) const {
  if (table_.empty()) return -1;
  const std::size_t mask = table_.size() - 1;
  for (std::uint32_t at = SlotOf(hash, mask); table_[at].key != 0; at = static_cast<std::uint32_t>((at + 1) & mask)) {
    if (table_[at].key == hash + 1) return at;
  }
  return -1;
}

const FilterEngine::Filter* FilterEngine::FindIn(Kind kind, const Context& context) const {
  const auto tryRule = [&](const Filed& filed) {
    return (filed.types & context.type) != 0 && (filed.party & context.party) != 0 && Matches(filters_[filed.id], context);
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

// A URL lowercased, with one bit per byte telling whether it is a letter or
// a digit, so that its tokens are found a word of bits at a time rather
// than with a branch per byte. Kept on the stack for all but unusually
// long URLs.
class LowercaseUrl {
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
    std::memcpy(text_, url.data(), size_);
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
      if (IsTokenChar(block[i])) mask |= 1u << i;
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

}  // namespace

BlockDecision FilterEngine::Decide(const BlockRequest& request) const {
  const LowercaseUrl lowerUrl(request.url);
  std::array<char, 256 + kHashPadding> frameBuffer;
  std::string frameHeap;
  Context context;
  context.url = request.url;
  context.lower = lowerUrl.Text();
  const std::string_view host = RequestHost(context.lower);
  context.hostBegin = host.empty() ? 0 : static_cast<std::size_t>(host.data() - context.lower.data());
  context.hostEnd = context.hostBegin + host.size();
  const std::string_view frameHostRaw = RequestHost(request.frameUrl);
  char* frameHost = frameBuffer.data();
  if (frameHostRaw.size() + kHashPadding > frameBuffer.size()) {
    frameHeap.resize(frameHostRaw.size() + kHashPadding);
    frameHost = frameHeap.data();
  }
  for (std::size_t i = 0; i < frameHostRaw.size(); ++i) frameHost[i] = Lower(frameHostRaw[i]);
  std::memset(frameHost + frameHostRaw.size(), 0, kHashPadding);
  context.frameHost = std::string_view(frameHost, frameHostRaw.size());
  context.type = TypeBit(request.type);
  const bool thirdParty = !host.empty() && !context.frameHost.empty() && host != context.frameHost &&
                          RegistrableDomain(host) != RegistrableDomain(context.frameHost);
  context.party = thirdParty ? kThirdParty : kFirstParty;

  // The table slots of the URL's tokens, then of the frame's host and each
  // parent domain (for rules filed by site), each once. Most of a decision's
  // time goes to waiting for memory: the token bits, the table and the
  // rules are far larger than the processor's caches. So the work runs in
  // stages over all keys, each stage first asking for the memory of the
  // next, so that the waits overlap instead of adding up.
  SmallList<256> keys;
  const auto addKey = [&](std::uint32_t key) {
    __builtin_prefetch(&tokenBits_[((key * 0x9E3779B1u) >> tokenBitsShift_) >> 6]);
    keys.Add(key);
  };
  lowerUrl.ForEachToken([&](const char* token, std::size_t size) { addKey(HashLowerToken(token, size)); });
  for (std::string_view site = context.frameHost; !site.empty();) {
    addKey(HashLowerSite(site.data(), site.size()));
    const auto dot = site.find('.');
    if (dot == std::string_view::npos) break;
    site.remove_prefix(dot + 1);
  }
  keys.KeepIf([&](std::uint32_t key) {
    if (!MayHaveToken(key)) return false;
    __builtin_prefetch(&table_[SlotOf(key, table_.size() - 1)]);
    return true;
  });
  SmallList<256> slots;
  for (const std::uint32_t key : keys.View()) {
    const std::int64_t slot = FindSlot(key);
    if (slot < 0) continue;
    const Slot& entry = table_[static_cast<std::size_t>(slot)];
    if ((entry.types & context.type) == 0 || (entry.party & context.party) == 0) continue;
    if (slots.Contains(static_cast<std::uint32_t>(slot))) continue;
    slots.Add(static_cast<std::uint32_t>(slot));
    if (entry.Single()) {
      __builtin_prefetch(&filters_[entry.start]);
      __builtin_prefetch(text_.data() + entry.end);
    } else {
      __builtin_prefetch(&filed_[entry.start]);
    }
  }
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

  if (const Filter* hit = FindIn(kImportantRules, context)) return {true, Text(hit->textOffset, hit->textSize)};
  const Filter* block = FindIn(kBlockingRules, context);
  if (block == nullptr) return {};
  if (const Filter* exception = FindIn(kExceptionRules, context)) {
    return {false, Text(exception->textOffset, exception->textSize)};
  }
  return {true, Text(block->textOffset, block->textSize)};
}

}  // namespace zelm
