#include "web/filter_engine.h"

#include <algorithm>
#include <array>
#include <bit>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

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

// Tokens in nearly every URL: a rule filed under one of them would be
// tried for almost every request.
bool IsCommonUrlToken(std::string_view token) {
  static constexpr std::array<std::string_view, 40> kCommon{
      "http", "https", "www", "com", "net", "org", "html", "htm", "php", "js", "css", "jpg",
      "jpeg", "png", "gif", "svg", "webp", "json", "cdn", "static", "assets", "min", "img", "images",
      "image", "api", "v1", "v2", "id", "en", "de", "ru", "uk", "io", "co", "utm", "source", "src",
      "info", "mail"};
  return token.size() <= 2 || std::find(kCommon.begin(), kCommon.end(), token) != kCommon.end();
}

// Appends to `tokens` the tokens of a pattern that a matching URL must
// contain whole: runs of letters and digits bounded on both sides by
// something that is not a wildcard. `common` marks those in nearly every URL.
void AppendCandidateTokens(const FilterRule& rule, std::vector<std::uint32_t>& tokens, std::vector<bool>& common) {
  const std::string& pattern = rule.pattern;
  const std::size_t first = tokens.size();
  char run[64];
  for (std::size_t i = 0; i < pattern.size();) {
    if (!IsTokenChar(Lower(pattern[i]))) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::uint32_t hash = 2166136261u;
    std::size_t length = 0;
    for (; i < pattern.size() && IsTokenChar(Lower(pattern[i])); ++i, ++length) {
      hash = (hash ^ static_cast<unsigned char>(Lower(pattern[i]))) * 16777619u;
      if (length < sizeof run) run[length] = Lower(pattern[i]);
    }
    if (hash == 0xFFFFFFFFu) hash = 0;
    const bool leftBound = start == 0 ? (rule.hostAnchor || rule.leftAnchor) : pattern[start - 1] != '*';
    const bool rightBound = i == pattern.size() ? rule.rightAnchor : pattern[i] != '*';
    if (!leftBound || !rightBound) continue;
    if (std::find(tokens.begin() + static_cast<std::ptrdiff_t>(first), tokens.end(), hash) != tokens.end()) continue;
    tokens.push_back(hash);
    common.push_back(length <= sizeof run && IsCommonUrlToken(std::string_view(run, length)));
  }
}

// Counts of 32-bit keys in one flat open-addressing table.
class KeyCounter {
 public:
  explicit KeyCounter(std::size_t keys) {
    std::size_t size = 16;
    while (size < keys * 2) size *= 2;
    keys_.assign(size, 0);
    counts_.assign(size, 0);
  }
  void Add(std::uint32_t key) { ++counts_[Slot(key)]; }
  std::uint32_t Count(std::uint32_t key) const { return counts_[Slot(key)]; }

 private:
  std::size_t Slot(std::uint32_t key) const {
    const std::size_t mask = keys_.size() - 1;
    std::size_t slot = (key * 2654435761u) & mask;
    while (keys_[slot] != 0 && keys_[slot] != key + 1) slot = (slot + 1) & mask;
    const_cast<std::uint32_t&>(keys_[slot]) = key + 1;
    return slot;
  }
  std::vector<std::uint32_t> keys_, counts_;
};

// Rules whose pattern has only tokens in nearly every URL but which apply
// on named sites only are filed under those sites instead; a decision adds
// the keys of the frame's host and its parent domains to the URL's tokens.
std::uint32_t SiteKey(std::string_view host) {
  std::uint32_t hash = 0x2545F491u;  // apart from the URL tokens' hashes
  for (char c : host) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash == 0xFFFFFFFFu ? 0u : hash;
}

constexpr std::uint32_t SlotOf(std::uint32_t key, std::size_t mask) {
  return static_cast<std::uint32_t>((key * 2654435761u) & mask);
}

}  // namespace

std::uint32_t TokenHash(std::string_view token) {
  std::uint32_t hash = 2166136261u;
  for (char c : token) hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 16777619u;
  return hash == 0xFFFFFFFFu ? 0u : hash;  // the index stores hash + 1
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
// Building

struct FilterEngineBuilder::Pending {
  std::shared_ptr<FilterEngine> engine = std::shared_ptr<FilterEngine>(new FilterEngine());
  std::vector<std::uint32_t> tokenStarts;  // per rule, into `tokens`; one more at the end
  std::vector<std::uint32_t> tokens;
  std::vector<bool> commonTokens;
  std::unordered_set<std::string> cancelled;  // texts named by "$badfilter" lines
};

FilterEngineBuilder::FilterEngineBuilder() : pending_(std::make_unique<Pending>()) {}
FilterEngineBuilder::~FilterEngineBuilder() = default;

FilterListCounts FilterEngineBuilder::AddList(std::string_view text) {
  FilterListCounts counts;
  FilterRule rule;
  FilterEngine& engine = *pending_->engine;
  // Room for the whole list up front: the text arena holds each rule about
  // twice (as written and as its pattern), and a rule line is rarely
  // shorter than twenty bytes.
  engine.text_.reserve(engine.text_.size() + text.size() * 2);
  engine.filters_.reserve(engine.filters_.size() + text.size() / 20);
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
    filter.patternOffset = static_cast<std::uint32_t>(engine.text_.size());
    filter.patternSize = static_cast<std::uint32_t>(rule.pattern.size());
    filter.literalSize = static_cast<std::uint16_t>(
        std::min<std::size_t>(std::min(rule.pattern.find_first_of("*^"), rule.pattern.size()), 0xFFFF));
    engine.text_ += rule.pattern;
    filter.domainsOffset = static_cast<std::uint32_t>(engine.domains_.size());
    for (bool exclude : {true, false}) {
      for (const std::string& domain : exclude ? rule.excludeDomains : rule.includeDomains) {
        engine.domains_.push_back({static_cast<std::uint32_t>(engine.text_.size()),
                                   static_cast<std::uint16_t>(std::min<std::size_t>(domain.size(), 0xFFFF)), exclude});
        engine.text_ += domain;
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

  KeyCounter counts(in.tokens.size());
  for (std::uint32_t token : in.tokens) counts.Add(token);

  using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;  // token, filter id
  Pairs pairs[3];  // important, blocking, exceptions
  std::vector<std::uint32_t> untokened[3];
  std::size_t live = 0;
  for (std::uint32_t id = 0; id < engine->filters_.size(); ++id) {
    const FilterEngine::Filter& filter = engine->filters_[id];
    if (!in.cancelled.empty() && in.cancelled.contains(std::string(engine->Text(filter.textOffset, filter.textSize)))) {
      continue;
    }
    ++live;
    const int kind = (filter.flags & kException) ? 2 : (filter.flags & kImportant) ? 0 : 1;
    // The token fewest other rules share, avoiding those in nearly every URL.
    std::uint64_t bestScore = UINT64_MAX;
    std::uint32_t best = 0;
    for (std::uint32_t k = in.tokenStarts[id]; k < in.tokenStarts[id + 1]; ++k) {
      const std::uint64_t score = counts.Count(in.tokens[k]) + (in.commonTokens[k] ? 1'000'000u : 0u);
      if (score < bestScore) {
        bestScore = score;
        best = in.tokens[k];
      }
    }
    if (bestScore >= 1'000'000u && engine->SiteIndexable(filter)) {
      for (std::uint32_t d = filter.domainsOffset; d < filter.domainsOffset + filter.domainsCount; ++d) {
        const FilterEngine::DomainEntry& entry = engine->domains_[d];
        if (!entry.exclude) pairs[kind].emplace_back(SiteKey(engine->Text(entry.offset, entry.size)), id);
      }
    } else if (bestScore == UINT64_MAX) {
      untokened[kind].push_back(id);
    } else {
      pairs[kind].emplace_back(best, id);
    }
  }
  engine->liveRules_ = live;

  const auto fill = [&engine](FilterEngine::Index& index, Pairs& pairs, std::vector<std::uint32_t>& loose) {
    index.untokened = std::move(loose);
    index.untokened.shrink_to_fit();
    std::sort(pairs.begin(), pairs.end());
    std::size_t keys = 0;
    for (std::size_t i = 0; i < pairs.size(); ++i) keys += (i == 0 || pairs[i].first != pairs[i - 1].first);
    std::size_t size = 16;
    while (size < keys * 2) size *= 2;
    index.table.assign(size, FilterEngine::Slot{});
    index.ids.reserve(pairs.size());
    for (std::size_t i = 0; i < pairs.size();) {
      const std::uint32_t key = pairs[i].first;
      const auto start = static_cast<std::uint32_t>(index.ids.size());
      for (; i < pairs.size() && pairs[i].first == key; ++i) {
        const FilterEngine::Filter& filter = engine->filters_[pairs[i].second];
        index.ids.push_back({pairs[i].second, filter.types, filter.party});
      }
      std::uint32_t slot = SlotOf(key, size - 1);
      while (index.table[slot].key != 0) slot = static_cast<std::uint32_t>((slot + 1) & (size - 1));
      index.table[slot] = {key + 1, start, static_cast<std::uint32_t>(index.ids.size())};
    }
  };
  std::size_t bits = 1u << 12;
  while (bits < 16 * (pairs[0].size() + pairs[1].size() + pairs[2].size()) && bits < (1u << 21)) bits *= 2;
  engine->tokenBits_.assign(bits / 64, 0);
  engine->tokenBitsShift_ = static_cast<unsigned>(32 - std::countr_zero(bits));
  for (const Pairs& kind : pairs) {
    for (const auto& [token, id] : kind) {
      const std::uint32_t bit = (token * 0x9E3779B1u) >> engine->tokenBitsShift_;
      engine->tokenBits_[bit >> 6] |= std::uint64_t{1} << (bit & 63);
    }
  }
  fill(engine->important_, pairs[0], untokened[0]);
  fill(engine->blocking_, pairs[1], untokened[1]);
  fill(engine->exceptions_, pairs[2], untokened[2]);
  engine->text_.shrink_to_fit();
  engine->filters_.shrink_to_fit();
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
  std::span<const std::uint32_t> tokens;  // of the lowercase URL, only those some rule is filed under
};

std::size_t FilterEngine::Index::Bytes() const {
  return table.capacity() * sizeof(Slot) + ids.capacity() * sizeof(Filed) + untokened.capacity() * sizeof(std::uint32_t);
}

std::size_t FilterEngine::MemoryBytes() const {
  return text_.capacity() + filters_.capacity() * sizeof(Filter) + domains_.capacity() * sizeof(DomainEntry) +
         important_.Bytes() + blocking_.Bytes() + exceptions_.Bytes() + tokenBits_.capacity() * sizeof(std::uint64_t);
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
  if (filter.domainsCount != 0 && !DomainsAllow(filter, context.frameHost)) return false;
  const std::string_view pattern = Text(filter.patternOffset, filter.patternSize);
  const std::string_view url = (filter.flags & kMatchCase) ? context.url : context.lower;
  const bool openEnd = (filter.flags & kRightAnchor) == 0;
  if (filter.flags & kHostAnchor) {
    // At the start of the host or of any of its labels.
    for (std::size_t at = context.hostBegin; at < context.hostEnd; ++at) {
      if ((at == context.hostBegin || url[at - 1] == '.') && Glob(pattern, url.substr(at), false, openEnd)) {
        return true;
      }
    }
    return false;
  }
  if (filter.flags & kLeftAnchor) return Glob(pattern, url, false, openEnd);
  // Anywhere: only where the pattern's leading literal text occurs, found
  // with a fast substring search.
  const std::string_view literal = pattern.substr(0, filter.literalSize);
  if (literal.empty()) return Glob(pattern, url, true, openEnd);
  for (auto at = url.find(literal); at != std::string_view::npos; at = url.find(literal, at + 1)) {
    if (Glob(pattern, url.substr(at), false, openEnd)) return true;
  }
  return false;
}

const FilterEngine::Filter* FilterEngine::FindIn(const Index& index, const Context& context) const {
  for (std::uint32_t id : index.untokened) {
    if (Matches(filters_[id], context)) return &filters_[id];
  }
  if (index.ids.empty()) return nullptr;
  const std::size_t mask = index.table.size() - 1;
  for (std::uint32_t hash : context.tokens) {
    for (std::uint32_t slot = SlotOf(hash, mask); index.table[slot].key != 0;
         slot = static_cast<std::uint32_t>((slot + 1) & mask)) {
      const Slot& entry = index.table[slot];
      if (entry.key != hash + 1) continue;
      for (std::uint32_t k = entry.start; k < entry.end; ++k) {
        const Filed& filed = index.ids[k];
        if ((filed.types & context.type) == 0 || (filed.party & context.party) == 0) continue;
        if (Matches(filters_[filed.id], context)) return &filters_[filed.id];
      }
      break;
    }
  }
  return nullptr;
}

BlockDecision FilterEngine::Decide(const BlockRequest& request) const {
  // Lowercase copies on the stack for all but unusually long URLs.
  std::array<char, 2048> urlBuffer;
  std::array<char, 256> frameBuffer;
  std::string urlHeap, frameHeap;
  const auto lowerInto = [](std::string_view from, char* to) {
    for (std::size_t i = 0; i < from.size(); ++i) to[i] = Lower(from[i]);
  };
  char* lowerUrl = urlBuffer.data();
  if (request.url.size() > urlBuffer.size()) {
    urlHeap.resize(request.url.size());
    lowerUrl = urlHeap.data();
  }
  lowerInto(request.url, lowerUrl);

  Context context;
  context.url = request.url;
  context.lower = std::string_view(lowerUrl, request.url.size());
  const std::string_view host = RequestHost(context.lower);
  context.hostBegin = host.empty() ? 0 : static_cast<std::size_t>(host.data() - context.lower.data());
  context.hostEnd = context.hostBegin + host.size();
  const std::string_view frameHostRaw = RequestHost(request.frameUrl);
  char* frameHost = frameBuffer.data();
  if (frameHostRaw.size() > frameBuffer.size()) {
    frameHeap.resize(frameHostRaw.size());
    frameHost = frameHeap.data();
  }
  lowerInto(frameHostRaw, frameHost);
  context.frameHost = std::string_view(frameHost, frameHostRaw.size());
  context.type = TypeBit(request.type);
  const bool thirdParty = !host.empty() && !context.frameHost.empty() &&
                          RegistrableDomain(host) != RegistrableDomain(context.frameHost);
  context.party = thirdParty ? kThirdParty : kFirstParty;

  // The URL's tokens that some rule may be filed under, each once.
  std::array<std::uint32_t, 256> tokensOnStack;
  std::vector<std::uint32_t> tokensOnHeap;
  std::size_t count = 0;
  const std::string_view lower = context.lower;
  for (std::size_t i = 0; i < lower.size();) {
    if (!IsTokenChar(lower[i])) {
      ++i;
      continue;
    }
    std::uint32_t hash = 2166136261u;
    for (; i < lower.size() && IsTokenChar(lower[i]); ++i) hash = (hash ^ static_cast<unsigned char>(lower[i])) * 16777619u;
    if (hash == 0xFFFFFFFFu) hash = 0;
    if (!MayHaveToken(hash)) continue;
    std::uint32_t* stored = tokensOnHeap.empty() ? tokensOnStack.data() : tokensOnHeap.data();
    if (std::find(stored, stored + count, hash) != stored + count) continue;
    if (count == tokensOnStack.size() && tokensOnHeap.empty()) tokensOnHeap.assign(tokensOnStack.begin(), tokensOnStack.end());
    if (!tokensOnHeap.empty()) {
      tokensOnHeap.push_back(hash);
    } else {
      tokensOnStack[count] = hash;
    }
    ++count;
  }
  // The frame's host and each parent domain, for rules filed by site.
  for (std::string_view site = context.frameHost; !site.empty();) {
    const std::uint32_t key = SiteKey(site);
    if (MayHaveToken(key) && count < tokensOnStack.size() && tokensOnHeap.empty()) {
      tokensOnStack[count++] = key;
    } else if (MayHaveToken(key)) {
      if (tokensOnHeap.empty()) tokensOnHeap.assign(tokensOnStack.begin(), tokensOnStack.begin() + static_cast<std::ptrdiff_t>(count));
      tokensOnHeap.push_back(key);
      ++count;
    }
    const auto dot = site.find('.');
    if (dot == std::string_view::npos) break;
    site.remove_prefix(dot + 1);
  }
  context.tokens = std::span<const std::uint32_t>(tokensOnHeap.empty() ? tokensOnStack.data() : tokensOnHeap.data(), count);

  if (const Filter* hit = FindIn(important_, context)) return {true, Text(hit->textOffset, hit->textSize)};
  const Filter* block = FindIn(blocking_, context);
  if (block == nullptr) return {};
  if (const Filter* exception = FindIn(exceptions_, context)) {
    return {false, Text(exception->textOffset, exception->textSize)};
  }
  return {true, Text(block->textOffset, block->textSize)};
}

}  // namespace zelm
