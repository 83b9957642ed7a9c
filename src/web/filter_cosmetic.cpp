#include "web/filter_cosmetic.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace zelm {
namespace {

// Longer selectors are no rule anyone wrote; a frame would be sent them whole.
constexpr std::size_t kMaxSelectorLength = 4096;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}
bool IsHostChar(char c) { return IsWordChar(c) || c == '.'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

struct Marker {
  std::string_view text;
  CosmeticLineKind kind;
};
// Hiding, its exception, and the extensions of other blockers: procedural
// selectors ("#?#"), scriptlets and style injection ("#$#", "#%#").
constexpr std::array<Marker, 8> kMarkers{{
    {"##", CosmeticLineKind::Hide},
    {"#@#", CosmeticLineKind::Unhide},
    {"#?#", CosmeticLineKind::Extended},
    {"#$#", CosmeticLineKind::Extended},
    {"#%#", CosmeticLineKind::Extended},
    {"#@?#", CosmeticLineKind::Extended},
    {"#@$#", CosmeticLineKind::Extended},
    {"#@%#", CosmeticLineKind::Extended},
}};

const Marker* MarkerAt(std::string_view line, std::size_t at) {
  const std::string_view from = line.substr(at);
  for (const Marker& marker : kMarkers) {
    if (from.starts_with(marker.text)) return &marker;
  }
  return nullptr;
}

// Pseudo-classes of procedural filtering, which no CSS engine knows.
constexpr std::array<std::string_view, 27> kProceduralPseudoClasses{
    "has-text",
    "-abp-contains",
    "-abp-has",
    "-abp-properties",
    "contains",
    "matches-css",
    "matches-css-before",
    "matches-css-after",
    "xpath",
    "upward",
    "remove",
    "remove-attr",
    "remove-class",
    "style",
    "min-text-length",
    "watch-attr",
    "watch-attrs",
    "matches-path",
    "matches-attr",
    "matches-prop",
    "matches-media",
    "others",
    "if",
    "if-not",
    "nth-ancestor",
    "properties",
    "shadow-dom",
};

bool IsProcedural(std::string_view selector) {
  for (auto colon = selector.find(':'); colon != std::string_view::npos; colon = selector.find(':', colon + 1)) {
    std::size_t end = colon + 1;
    while (end < selector.size() && (IsWordChar(selector[end]))) ++end;
    if (end >= selector.size() || selector[end] != '(') continue;
    const std::string_view name = selector.substr(colon + 1, end - colon - 1);
    if (std::find(kProceduralPseudoClasses.begin(), kProceduralPseudoClasses.end(), name) !=
        kProceduralPseudoClasses.end()) {
      return true;
    }
  }
  return false;
}

// Text that cannot stand as a selector in "selector { ... }": a brace would
// end the rule and start a declaration of the list's choosing.
bool IsPlainSelector(std::string_view selector) {
  if (selector.empty() || selector.size() > kMaxSelectorLength) return false;
  return std::none_of(selector.begin(), selector.end(),
                      [](char c) { return c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Elements every page is built of: hiding all of them on every site is a
// broken line, not a rule.
bool HidesEveryPage(std::string_view selector) {
  static constexpr std::array<std::string_view, 26> kEverywhere{
      "*",      "html", "head", "body", "div", "span",  "a",  "p",  "img",  "section", "article", "main",   "header",
      "footer", "nav",  "ul",   "ol",   "li",  "table", "tr", "td", "form", "input",   "button",  "iframe", ":root"};
  std::string lower(selector);
  for (char& c : lower) c = Lower(c);
  return std::find(kEverywhere.begin(), kEverywhere.end(), lower) != kEverywhere.end();
}

bool ParseSites(std::string_view text, CosmeticRule& rule) {
  while (true) {
    const auto comma = text.find(',');
    std::string_view entry = Trim(text.substr(0, comma));
    CosmeticSite site;
    site.exclude = entry.starts_with('~');
    if (site.exclude) entry.remove_prefix(1);
    site.entity = entry.ends_with(".*");
    if (site.entity) entry.remove_suffix(2);
    if (entry.empty() || entry.size() > 253 || !std::all_of(entry.begin(), entry.end(), IsHostChar)) return false;
    site.name.assign(entry);
    for (char& c : site.name) c = Lower(c);
    rule.sites.push_back(std::move(site));
    if (comma == std::string_view::npos) return true;
    text.remove_prefix(comma + 1);
  }
}

// FNV-1a: the names hashed are short, and each kind of name hashes apart.
std::uint32_t Hash(std::string_view text, std::uint32_t seed) {
  std::uint32_t hash = 2166136261u ^ seed;
  for (char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}
constexpr std::uint32_t kHostSeed = 0x68u, kEntitySeed = 0x65u, kClassSeed = 0x63u, kIdSeed = 0x69u, kHrefSeed = 0x72u;
std::uint32_t SiteHash(std::string_view name, bool entity) { return Hash(name, entity ? kEntitySeed : kHostSeed); }
std::uint32_t KeyHash(CosmeticKeyKind kind, std::string_view key) {
  return Hash(key, kind == CosmeticKeyKind::Class ? kClassSeed : kind == CosmeticKeyKind::Id ? kIdSeed : kHrefSeed);
}

// ".ad", "#ad", and those followed by an attribute, a class, a
// pseudo-class or a combinator: keyed by that first class or id.
bool StartsWithSimpleName(std::string_view selector) {
  for (std::size_t i = 1; i < selector.size(); ++i) {
    const char c = selector[i];
    if (IsWordChar(c)) continue;
    if (i + 1 >= selector.size()) return false;
    const char next = selector[i + 1];
    return c == '[' || c == '.' || c == ':' ||
           (c == ' ' && (next == '>' || next == '+' || next == '~' || next == '.' || next == '#'));
  }
  return selector.size() > 1;
}

// The link selectors: a[href^="..."], [href*="..."], a[href="..."].
CosmeticKey HrefKey(std::string_view selector) {
  std::size_t at = selector.starts_with("a[href") ? 6 : selector.starts_with("[href") ? 5 : std::string_view::npos;
  if (at == std::string_view::npos) return {};
  bool skipFirst = false, skipLast = false;
  if (selector.substr(at).starts_with("^=\"")) {
    skipLast = true;
    at += 3;
  } else if (selector.substr(at).starts_with("*=\"")) {
    skipFirst = skipLast = true;
    at += 3;
  } else if (selector.substr(at).starts_with("=\"")) {
    at += 2;
  } else {
    return {};
  }
  const auto end = selector.find('"', at);
  if (end == std::string_view::npos) return {};
  const std::string_view value = selector.substr(at, end - at);
  // Only whole tokens: a value matched anywhere in the address may start
  // inside a longer token, and one matched as a prefix may end inside one.
  std::vector<std::string_view> tokens;
  ForEachHrefToken(value, [&](std::string_view token) { tokens.push_back(token); });
  std::string_view best;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if ((i == 0 && skipFirst) || (i + 1 == tokens.size() && skipLast)) continue;
    if (tokens[i].size() > best.size()) best = tokens[i];
  }
  // Without a whole token to key it by, it goes to any frame with a link.
  if (best.size() < 2) best = {};
  return {CosmeticKeyKind::Href, best};
}

}  // namespace

std::size_t FindCosmeticMarker(std::string_view line) {
  for (auto hash = line.find('#'); hash != std::string_view::npos; hash = line.find('#', hash + 1)) {
    if (MarkerAt(line, hash) != nullptr) return hash;
  }
  return std::string_view::npos;
}

bool CosmeticRule::HasIncludedSite() const {
  return std::any_of(sites.begin(), sites.end(), [](const CosmeticSite& s) { return !s.exclude; });
}

CosmeticLineKind ParseCosmeticLine(std::string_view line, CosmeticRule& rule) {
  rule.selector = {};
  rule.sites.clear();
  rule.unhide = false;
  line = Trim(line);
  const std::size_t at = FindCosmeticMarker(line);
  if (at == std::string_view::npos) return CosmeticLineKind::Invalid;
  const Marker& marker = *MarkerAt(line, at);
  if (marker.kind == CosmeticLineKind::Extended) return CosmeticLineKind::Extended;
  const std::string_view selector = Trim(line.substr(at + marker.text.size()));
  // Scriptlets, HTML filtering and procedural pseudo-classes.
  if (selector.starts_with("+js(") || selector.starts_with('^') || IsProcedural(selector)) {
    return CosmeticLineKind::Extended;
  }
  const std::string_view sites = line.substr(0, at);
  // "example.com>>" (frames below a site) is only for scriptlets.
  if (sites.find(">>") != std::string_view::npos) return CosmeticLineKind::Extended;
  if (!IsPlainSelector(selector) || (!sites.empty() && !ParseSites(sites, rule))) {
    rule.sites.clear();
    return CosmeticLineKind::Invalid;
  }
  rule.selector = selector;
  rule.unhide = marker.kind == CosmeticLineKind::Unhide;
  if (!rule.unhide && !rule.HasIncludedSite() && HidesEveryPage(selector)) return CosmeticLineKind::TooGeneric;
  return marker.kind;
}

CosmeticKey GenericSelectorKey(std::string_view selector) {
  if ((selector.starts_with('.') || selector.starts_with('#')) && StartsWithSimpleName(selector)) {
    std::size_t end = 1;
    while (end < selector.size() && selector[end] != ' ' && selector[end] != '.' && selector[end] != ':' &&
           selector[end] != '[') {
      ++end;
    }
    return {selector[0] == '.' ? CosmeticKeyKind::Class : CosmeticKeyKind::Id, selector.substr(1, end - 1)};
  }
  return HrefKey(selector);
}

// ---------------------------------------------------------------------------
// Building

struct CosmeticIndex::Builder::Pending {
  std::unique_ptr<CosmeticIndex> index = std::unique_ptr<CosmeticIndex>(new CosmeticIndex());
  CosmeticRule rule;
};

CosmeticIndex::Builder::Builder() : pending_(std::make_unique<Pending>()) {}
CosmeticIndex::Builder::~Builder() = default;

CosmeticLineKind CosmeticIndex::Builder::AddLine(std::string_view line) {
  CosmeticRule& rule = pending_->rule;
  const CosmeticLineKind kind = ParseCosmeticLine(line, rule);
  if (kind != CosmeticLineKind::Hide && kind != CosmeticLineKind::Unhide) return kind;
  CosmeticIndex& index = *pending_->index;
  Rule stored{};
  stored.selectorOffset = static_cast<std::uint32_t>(index.text_.size());
  stored.selectorSize = static_cast<std::uint32_t>(rule.selector.size());
  index.text_ += rule.selector;
  stored.sitesOffset = static_cast<std::uint32_t>(index.sites_.size());
  // The sites the index can keep; a longer list would lose exclusions.
  if (rule.sites.size() > 0xFFFF) return CosmeticLineKind::Invalid;
  stored.sitesCount = static_cast<std::uint16_t>(rule.sites.size());
  stored.unhide = rule.unhide;
  const auto id = static_cast<std::uint32_t>(index.rules_.size());
  for (const CosmeticSite& site : rule.sites) {
    const std::uint32_t hash = SiteHash(site.name, site.entity);
    index.sites_.push_back({hash, static_cast<std::uint32_t>(index.text_.size()),
                            static_cast<std::uint8_t>(site.name.size()), site.exclude, site.entity});
    index.text_ += site.name;
    if (!site.exclude) index.bySite_.push_back({hash, id});
  }
  index.rules_.push_back(stored);
  if (rule.HasIncludedSite()) return kind;
  if (rule.unhide) {
    index.genericUnhide_.push_back(id);
    return kind;
  }
  const CosmeticKey key = GenericSelectorKey(rule.selector);
  switch (key.kind) {
    case CosmeticKeyKind::Class: index.byClass_.push_back({KeyHash(key.kind, key.text), id}); break;
    case CosmeticKeyKind::Id: index.byId_.push_back({KeyHash(key.kind, key.text), id}); break;
    case CosmeticKeyKind::Href:
      if (key.text.empty()) {
        index.anyLink_.push_back(id);
      } else {
        index.byHref_.push_back({KeyHash(key.kind, key.text), id});
      }
      break;
    case CosmeticKeyKind::None: index.unkeyed_.push_back(id); break;
  }
  return kind;
}

std::unique_ptr<const CosmeticIndex> CosmeticIndex::Builder::Build() {
  std::unique_ptr<CosmeticIndex> index = std::move(pending_->index);
  for (auto* keyed : {&index->bySite_, &index->byClass_, &index->byId_, &index->byHref_}) {
    std::sort(keyed->begin(), keyed->end());
    keyed->shrink_to_fit();
  }
  index->rules_.shrink_to_fit();
  index->sites_.shrink_to_fit();
  index->unkeyed_.shrink_to_fit();
  index->anyLink_.shrink_to_fit();
  index->genericUnhide_.shrink_to_fit();
  if (index->text_.capacity() > index->text_.size() + index->text_.size() / 2) index->text_.shrink_to_fit();
  pending_ = std::make_unique<Pending>();
  return index;
}

// ---------------------------------------------------------------------------
// Collecting

std::size_t CosmeticIndex::MemoryBytes() const {
  return LargeArrayFootprint(text_.capacity() + 1) + rules_.capacity() * sizeof(Rule) +
         sites_.capacity() * sizeof(Site) +
         (bySite_.capacity() + byClass_.capacity() + byId_.capacity() + byHref_.capacity()) * sizeof(Keyed) +
         (unkeyed_.capacity() + anyLink_.capacity() + genericUnhide_.capacity()) * sizeof(std::uint32_t);
}

template <typename Visit>
void CosmeticIndex::ForEachKeyed(const std::vector<Keyed>& index, std::uint32_t hash, Visit&& visit) const {
  auto it = std::lower_bound(index.begin(), index.end(), Keyed{hash, 0});
  for (; it != index.end() && it->hash == hash; ++it) visit(it->rule);
}

bool CosmeticIndex::ExcludedIn(const Rule& rule, const CosmeticFrame& frame) const {
  for (std::uint32_t s = rule.sitesOffset; s < rule.sitesOffset + rule.sitesCount; ++s) {
    const Site& site = sites_[s];
    if (!site.exclude) continue;
    const std::string_view name = Text(site.offset, site.size);
    const auto& names = site.entity ? frame.entityNames : frame.hostNames;
    if (std::find(names.begin(), names.end(), name) != names.end()) return true;
  }
  return false;
}

void CosmeticIndex::Collect(const CosmeticFrame& frame, std::vector<std::string_view>& out) const {
  // The rules naming the frame's host: found by each name, then tested
  // whole, since the same rule may exclude a subdomain of a site it names.
  std::vector<std::uint32_t> named;
  const auto findNamed = [&](std::span<const std::string_view> names, bool entity) {
    for (std::string_view name : names) {
      ForEachKeyed(bySite_, SiteHash(name, entity), [&](std::uint32_t id) {
        const Rule& rule = rules_[id];
        for (std::uint32_t s = rule.sitesOffset; s < rule.sitesOffset + rule.sitesCount; ++s) {
          const Site& site = sites_[s];
          if (!site.exclude && site.entity == entity && Text(site.offset, site.size) == name) {
            named.push_back(id);
            return;
          }
        }
      });
    }
  };
  findNamed(frame.hostNames, false);
  findNamed(frame.entityNames, true);
  std::sort(named.begin(), named.end());
  named.erase(std::unique(named.begin(), named.end()), named.end());

  std::unordered_set<std::string_view> unhidden;
  for (std::uint32_t id : genericUnhide_) {
    if (!ExcludedIn(rules_[id], frame)) unhidden.insert(Selector(rules_[id]));
  }
  for (std::uint32_t id : named) {
    if (rules_[id].unhide && !ExcludedIn(rules_[id], frame)) unhidden.insert(Selector(rules_[id]));
  }

  std::unordered_set<std::string_view> added;
  const auto add = [&](std::uint32_t id) {
    const Rule& rule = rules_[id];
    const std::string_view selector = Selector(rule);
    if (rule.unhide || unhidden.contains(selector) || ExcludedIn(rule, frame)) return;
    if (added.insert(selector).second) out.push_back(selector);
  };
  if (frame.hostRules && frame.specificRules) {
    for (std::uint32_t id : named) add(id);
  }
  if (!frame.genericRules) return;
  if (frame.hostRules) {
    for (std::uint32_t id : unkeyed_) add(id);
  }
  const auto byKey = [&](const std::vector<Keyed>& index, CosmeticKeyKind kind,
                         std::span<const std::string_view> keys) {
    for (std::string_view key : keys) {
      ForEachKeyed(index, KeyHash(kind, key), [&](std::uint32_t id) {
        if (GenericSelectorKey(Selector(rules_[id])).text == key) add(id);
      });
    }
  };
  byKey(byClass_, CosmeticKeyKind::Class, frame.classes);
  byKey(byId_, CosmeticKeyKind::Id, frame.ids);
  byKey(byHref_, CosmeticKeyKind::Href, frame.hrefTokens);
  if (!frame.hrefTokens.empty()) {
    for (std::uint32_t id : anyLink_) add(id);
  }
}

}  // namespace zelm
