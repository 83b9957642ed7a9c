// Building the blocker's index from filter lists: each network rule's
// text, pattern and sites go into flat arrays and the rule is filed under
// its rarest token; element-hiding lines go to the cosmetic index.
#include <algorithm>
#include <array>
#include <bit>
#include <tuple>
#include <unordered_set>
#include <utility>

#include "web/filter_engine.h"

namespace zelm {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsTokenChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// How common a token is in URLs: 2 for those in nearly every URL, 1 for
// those in very many, 0 for the rest. A rule filed under a common token
// would be tried for most requests.
std::uint8_t CommonTokenTier(std::string_view token) {
  static constexpr std::array<std::string_view, 4> kEverywhere{"http", "https", "www", "com"};
  static constexpr std::array<std::string_view, 36> kCommon{
      "net",  "org",  "html", "htm",    "php",    "js",  "css", "jpg",    "jpeg",   "png", "gif",  "svg",
      "webp", "json", "cdn",  "static", "assets", "min", "img", "images", "image",  "api", "v1",   "v2",
      "id",   "en",   "de",   "ru",     "uk",     "io",  "co",  "utm",    "source", "src", "info", "mail"};
  if (token.size() > 6) return 0;
  if (std::find(kEverywhere.begin(), kEverywhere.end(), token) != kEverywhere.end()) return 2;
  return token.size() <= 2 || std::find(kCommon.begin(), kCommon.end(), token) != kCommon.end() ? 1 : 0;
}

// Appends to `tokens` the tokens of a pattern that a matching URL must
// contain whole: runs of letters and digits bounded on both sides by
// something that is not a wildcard. `common` gets how common each is in URLs.
// Any such token will do to file the rule under, so a long pattern offers
// only its first few: comparing each with those before stays cheap.
constexpr std::size_t kMaxCandidateTokens = 32;
void AppendCandidateTokens(const FilterRule& rule, LargeArray<std::uint32_t>& tokens,
                           std::vector<std::uint8_t>& common) {
  const std::string& pattern = rule.pattern;
  const std::size_t first = tokens.size();
  char run[64];
  for (std::size_t i = 0; i < pattern.size() && tokens.size() - first < kMaxCandidateTokens;) {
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

}  // namespace

struct FilterEngineBuilder::Pending {
  std::shared_ptr<FilterEngine> engine = std::shared_ptr<FilterEngine>(new FilterEngine());
  LargeArray<std::uint32_t> tokenStarts;  // per rule, into `tokens`; one more at the end
  LargeArray<std::uint32_t> tokens;
  std::vector<std::uint8_t> commonTokens;                                // per token, CommonTokenTier
  std::unordered_set<std::string, TextHash, std::equal_to<>> cancelled;  // texts named by "$badfilter" lines
  CosmeticIndex::Builder cosmetic;
};

FilterEngineBuilder::FilterEngineBuilder() : pending_(std::make_unique<Pending>()) {}
FilterEngineBuilder::~FilterEngineBuilder() = default;

FilterListCounts FilterEngineBuilder::AddList(std::string_view text, RuleGroup group) {
  FilterListCounts counts;
  FilterRule rule;
  FilterEngine& engine = *pending_->engine;
  // Room for the whole list up front: the rules' texts are parts of the
  // list, their patterns and sites mostly parts of those texts, and no
  // list has more rules than lines.
  engine.text_.reserve(engine.text_.size() + text.size() + text.size() / 16);
  engine.filters_.reserve(engine.filters_.size() +
                          static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  pending_->tokenStarts.reserve(engine.filters_.capacity());
  pending_->tokens.reserve(pending_->tokens.size() + text.size() / 8);
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++counts.lines;
    const LineKind kind = ParseFilterLine(line, rule);
    if (kind == LineKind::Unsupported) ++counts.unsupported;
    if (kind == LineKind::TooGeneric) ++counts.tooGeneric;
    if (kind == LineKind::Cosmetic) CountCosmetic(pending_->cosmetic.AddLine(line), counts);
    if (kind != LineKind::Network) continue;
    if (rule.badfilter) {
      pending_->cancelled.insert(WithoutBadfilterOption(rule.text));
      continue;
    }
    ++counts.rules;
    AddRule(rule, group);
  }
  return counts;
}

void FilterEngineBuilder::CountCosmetic(CosmeticLineKind kind, FilterListCounts& counts) {
  switch (kind) {
    case CosmeticLineKind::Hide: ++counts.cosmetic.hide; break;
    case CosmeticLineKind::Unhide: ++counts.cosmetic.unhide; break;
    case CosmeticLineKind::Extended: ++counts.cosmetic.extended; break;
    case CosmeticLineKind::Invalid: ++counts.cosmetic.invalid; break;
    case CosmeticLineKind::TooGeneric:
      ++counts.cosmetic.tooGeneric;
      ++counts.tooGeneric;
      break;
  }
}

void FilterEngineBuilder::AddRule(const FilterRule& rule, RuleGroup group) {
  FilterEngine& engine = *pending_->engine;
  const std::string_view line = rule.text;
  pending_->tokenStarts.push_back(static_cast<std::uint32_t>(pending_->tokens.size()));
  AppendCandidateTokens(rule, pending_->tokens, pending_->commonTokens);

  FilterEngine::Filter filter{};
  filter.textOffset = static_cast<std::uint32_t>(engine.text_.size());
  filter.textSize = static_cast<std::uint32_t>(line.size());
  engine.text_ += line;
  // The pattern and the sites are kept as parts of the rule's text where
  // the line holds them as kept (lowercase), else added after it.
  const auto store = [&engine, &filter](std::string_view piece, std::uint32_t at) {
    if (at != kNotInLine) return filter.textOffset + at;
    const auto offset = static_cast<std::uint32_t>(engine.text_.size());
    engine.text_ += piece;
    return offset;
  };
  filter.patternOffset = store(rule.pattern, rule.patternAt);
  filter.patternSize = static_cast<std::uint32_t>(rule.pattern.size());
  std::size_t literal = 0;
  while (literal < rule.pattern.size() && rule.pattern[literal] != '*' && rule.pattern[literal] != '^') ++literal;
  filter.literalSize = static_cast<std::uint16_t>(literal);
  filter.hideExceptions = rule.hideExceptions;
  filter.domainsOffset = static_cast<std::uint32_t>(engine.domains_.size());
  for (const DomainOption& domain : rule.domains) {
    const bool entity = domain.name.ends_with(".*");
    const std::string_view name = std::string_view(domain.name).substr(0, domain.name.size() - (entity ? 2 : 0));
    const std::uint32_t hash = entity ? HashCopy(name, HashLowerEntity) : HashCopy(name, HashLowerSite);
    engine.domains_.push_back(
        {hash, store(name, domain.at), static_cast<std::uint8_t>(name.size()), domain.exclude, entity});
    filter.namesEntities |= entity;
  }
  // Sorted by hash, a rule's sites are found by halving even when it names
  // thousands.
  std::sort(engine.domains_.begin() + filter.domainsOffset, engine.domains_.end(),
            [](const FilterEngine::DomainEntry& a, const FilterEngine::DomainEntry& b) { return a.hash < b.hash; });
  filter.domainsCount = static_cast<std::uint16_t>(rule.domains.size());
  filter.types = rule.types;
  filter.party = rule.party;
  using Flag = FilterEngine::Flag;
  filter.flags = static_cast<std::uint8_t>(
      (rule.exception ? Flag::kException : 0) | (rule.important ? Flag::kImportant : 0) |
      (rule.matchCase ? Flag::kMatchCase : 0) | (rule.hostAnchor ? Flag::kHostAnchor : 0) |
      (rule.leftAnchor ? Flag::kLeftAnchor : 0) | (rule.rightAnchor ? Flag::kRightAnchor : 0) |
      (group == kUltraLightRules ? Flag::kUltraLightOnly : 0) | (rule.HasIncludedSite() ? Flag::kNamesSites : 0));
  engine.filters_.push_back(filter);
}

// Whether a rule applies only on sites named exactly (no "name.*"), so
// that it can be filed under them.
bool FilterEngine::SiteIndexable(const Filter& filter) const {
  bool any = false;
  for (std::uint32_t d = filter.domainsOffset; d < filter.domainsOffset + filter.domainsCount; ++d) {
    const DomainEntry& entry = domains_[d];
    if (entry.exclude) continue;
    if (entry.entity) return false;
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
    const FilterEngine::Kind kind = filter.hideExceptions != 0                  ? FilterEngine::kHideExceptionRules
                                    : (filter.flags & FilterEngine::kException) ? FilterEngine::kExceptionRules
                                    : (filter.flags & FilterEngine::kImportant) ? FilterEngine::kImportantRules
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
    // A rule whose pattern has only tokens in nearly every URL but which
    // applies on named sites only is filed under those sites instead; a
    // decision adds the keys of the frame's host names to the URL's tokens.
    if (bestScore >= 1'000'000u && engine->SiteIndexable(filter)) {
      for (std::uint32_t d = filter.domainsOffset; d < filter.domainsOffset + filter.domainsCount; ++d) {
        const FilterEngine::DomainEntry& entry = engine->domains_[d];
        if (!entry.exclude) entries.push_back({entry.hash, kind, id, filed});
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
    std::uint32_t at = FilterEngine::SlotOf(key, size - 1);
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
  engine->cosmetic_ = pending_->cosmetic.Build();
  engine->filed_.shrink_to_fit();
  engine->domains_.shrink_to_fit();
  pending_ = std::make_unique<Pending>();
  return engine;
}

}  // namespace zelm
