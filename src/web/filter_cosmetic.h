// Element hiding: the "##" lines of filter lists. A rule names a CSS
// selector and, before the marker, the sites it is for:
//   ##.ad-banner               every site (generic)
//   news.example##.sponsored   that site and its subdomains
//   ~shop.example##.ad         every site but that one
//   amazon.*##.ad              the name under any public suffix
//   news.example#@#.ad-banner  an exception: that selector is not hidden there
// A frame gets the selectors of its host's rules and of the generic rules
// without a class, id or link to key them (few), and the generic rules
// keyed by a class, an id or a token of a link only when it holds one, so
// that no frame is sent the thousands of generic rules whole.
// Procedural and scripting extensions ("#?#", "#$#", "##+js(...)",
// ":has-text(...)") are not CSS: they are skipped and counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/filter_memory.h"

namespace zelm {

// The first "#" of a line's element-hiding marker ("##", "#@#", "#?#",
// "#$#", ...), or npos for a line that has none.
std::size_t FindCosmeticMarker(std::string_view line);

enum class CosmeticLineKind {
  Hide,
  Unhide,      // "#@#"
  Extended,    // procedural or scripting syntax: skipped
  Invalid,     // no selector, a broken site list, text that is not a selector
  TooGeneric,  // a generic rule hiding every element of a kind every page has ("##div", "##*")
};

struct CosmeticSite {
  std::string name;      // lowercase, without "~" and ".*"
  bool exclude = false;  // "~name"
  bool entity = false;   // "name.*"
};

struct CosmeticRule {
  std::string_view selector;  // part of the parsed line
  std::vector<CosmeticSite> sites;
  bool unhide = false;
  bool HasIncludedSite() const;
};

// Parses an element-hiding line; linear in its length.
CosmeticLineKind ParseCosmeticLine(std::string_view line, CosmeticRule& rule);

// How a generic selector is looked up: by its first class or id when it
// starts with one (".ad-box", "#ad > span"), by a token of the link it
// matches ("a[href^=\"https://ads.example/\"]"; one without a whole token
// goes to every frame holding a link), else it is always sent.
enum class CosmeticKeyKind : std::uint8_t { Class, Id, Href, None };
struct CosmeticKey {
  CosmeticKeyKind kind = CosmeticKeyKind::None;
  std::string_view text;  // part of the selector
};
CosmeticKey GenericSelectorKey(std::string_view selector);

// The runs of letters, digits and "%" in a link address, as frames report
// the links they hold.
void ForEachHrefToken(std::string_view href, const auto& visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i <= href.size(); ++i) {
    const char c = i < href.size() ? href[i] : ' ';
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '%';
    if (token) continue;
    if (i > start) visit(href.substr(start, i - start));
    start = i + 1;
  }
}

struct CosmeticCounts {
  std::size_t hide = 0;
  std::size_t unhide = 0;
  std::size_t extended = 0;
  std::size_t invalid = 0;
  std::size_t tooGeneric = 0;
};

// The frame a set of selectors is for: its host's names as rules name
// sites (see FilterEngine::Cosmetics), and what it holds.
struct CosmeticFrame {
  std::span<const std::string_view> hostNames;    // the host and its parents down to the registrable domain
  std::span<const std::string_view> entityNames;  // the same without the public suffix ("www.google", "google")
  bool hostRules = true;                          // the rules naming the host and the unkeyed generic ones
  bool genericRules = true;                       // generic rules at all ("$generichide" turns them off)
  bool specificRules = true;                      // rules naming the host ("$specifichide" turns them off)
  std::span<const std::string_view> classes, ids, hrefTokens;
};

class CosmeticIndex {
 public:
  class Builder {
   public:
    Builder();
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;
    // Adds one element-hiding line; returns what it was.
    CosmeticLineKind AddLine(std::string_view line);
    std::unique_ptr<const CosmeticIndex> Build();

   private:
    struct Pending;
    std::unique_ptr<Pending> pending_;
  };

  // Appends to `out` the selectors to hide in `frame`, each once.
  void Collect(const CosmeticFrame& frame, std::vector<std::string_view>& out) const;
  std::size_t RuleCount() const { return rules_.size(); }
  std::size_t MemoryBytes() const;

 private:
  struct Rule {
    std::uint32_t selectorOffset, selectorSize;  // in text_
    std::uint32_t sitesOffset;                   // in sites_
    std::uint16_t sitesCount;
    bool unhide;
  };
  struct Site {
    std::uint32_t hash;
    std::uint32_t offset;  // in text_
    std::uint8_t size;
    bool exclude, entity;
  };
  // (key hash, rule) pairs sorted by hash.
  struct Keyed {
    std::uint32_t hash, rule;
    bool operator<(const Keyed& other) const { return hash < other.hash || (hash == other.hash && rule < other.rule); }
  };

  std::string_view Text(std::uint32_t offset, std::uint32_t size) const {
    return std::string_view(text_).substr(offset, size);
  }
  std::string_view Selector(const Rule& rule) const { return Text(rule.selectorOffset, rule.selectorSize); }
  bool ExcludedIn(const Rule& rule, const CosmeticFrame& frame) const;
  template <typename Visit>
  void ForEachKeyed(const std::vector<Keyed>& index, std::uint32_t hash, Visit&& visit) const;

  LargeText text_;
  std::vector<Rule> rules_;
  std::vector<Site> sites_;
  std::vector<Keyed> bySite_;                   // rules naming sites, hiding and exceptions, by each site they name
  std::vector<Keyed> byClass_, byId_, byHref_;  // generic hiding rules by their key
  std::vector<std::uint32_t> unkeyed_;          // generic hiding rules without a key
  std::vector<std::uint32_t> anyLink_;          // link selectors without a token: for frames with links
  std::vector<std::uint32_t> genericUnhide_;    // "#@#selector" for every site
};

}  // namespace zelm
