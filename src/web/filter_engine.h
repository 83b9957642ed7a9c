// The blocker for full filter lists. Every network rule is filed under one
// token of its pattern (a run of letters and digits that any matching URL
// must contain whole), the rarest one across all rules; a decision splits
// the URL into tokens and tests only the rules filed under them. The rules
// live in a few flat arrays, and a decision allocates nothing for URLs of
// ordinary length. The same lists' element-hiding rules are kept beside
// them (filter_cosmetic.h) and answered for one frame at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "web/filter_cosmetic.h"
#include "web/filter_keys.h"
#include "web/filter_memory.h"
#include "web/filter_rule.h"

namespace zelm {

// Which rules a decision uses: those of the filter lists (the built-in
// list, the public lists, the user's), and those only ultra-light mode adds.
enum RuleGroup : std::uint8_t { kListRules = 1, kUltraLightRules = 2 };

// One request as the blocker sees it. `frameUrl` is the page or frame that
// made it (empty when unknown: the request is then its own first party).
struct BlockRequest {
  std::string_view url;
  std::string_view frameUrl;
  ResourceType type = ResourceType::Other;
  std::uint8_t groups = kListRules;  // RuleGroup bits
};

struct BlockDecision {
  bool block = false;
  // The rule that decided, as written in its list: the blocking rule, or
  // the exception that let a blocked request through. Empty when no rule
  // applies. Valid while the engine lives.
  std::string_view rule;
};

struct FilterListCounts {
  std::size_t lines = 0;
  std::size_t rules = 0;        // network rules in use
  std::size_t unsupported = 0;  // network rules skipped whole
  std::size_t tooGeneric = 0;   // rules, network or element hiding, too short or broad to be meant; skipped
  CosmeticCounts cosmetic;      // element-hiding lines
};

// One frame asking which elements to hide: its own address (for a frame
// without one, such as about:blank, its parent's), and the classes, ids
// and link tokens it holds. `hostRules` asks for the rules that need no
// key too: the frame's first question.
struct CosmeticRequest {
  std::string_view frameUrl;
  bool hostRules = true;
  std::span<const std::string_view> classes, ids, hrefTokens;
};

struct CosmeticAnswer {
  std::vector<std::string_view> selectors;  // each once; valid while the engine lives
  bool genericRules = true;                 // false where "$generichide" or "$elemhide" applies
};

class FilterEngine;

class FilterEngineBuilder {
 public:
  FilterEngineBuilder();
  ~FilterEngineBuilder();
  FilterEngineBuilder(const FilterEngineBuilder&) = delete;
  FilterEngineBuilder& operator=(const FilterEngineBuilder&) = delete;

  FilterListCounts AddList(std::string_view text, RuleGroup group = kListRules);
  // Consumes the collected rules.
  std::shared_ptr<const FilterEngine> Build();

 private:
  struct Pending;
  void AddRule(const FilterRule& rule, RuleGroup group);
  static void CountCosmetic(CosmeticLineKind kind, FilterListCounts& counts);
  std::unique_ptr<Pending> pending_;
};

class FilterEngine {
 public:
  BlockDecision Decide(const BlockRequest& request) const;
  CosmeticAnswer Cosmetics(const CosmeticRequest& request) const;
  std::size_t RuleCount() const { return liveRules_; }
  std::size_t CosmeticRuleCount() const { return cosmetic_ ? cosmetic_->RuleCount() : 0; }
  // Heap bytes the rules and their index take.
  std::size_t MemoryBytes() const;

 private:
  friend class FilterEngineBuilder;

  enum Flag : std::uint8_t {
    kException = 1,
    kImportant = 2,
    kMatchCase = 4,
    kHostAnchor = 8,
    kLeftAnchor = 16,
    kRightAnchor = 32,
    kUltraLightOnly = 64,
    kNamesSites = 128,  // "$domain=" names a site the rule is for, not only ones it is not for
  };
  struct Filter {
    std::uint32_t textOffset, textSize;        // in text_
    std::uint32_t patternOffset, patternSize;  // in text_
    std::uint32_t domainsOffset;               // in domains_, sorted by hash
    std::uint16_t domainsCount;
    std::uint16_t literalSize : 12;    // the pattern's leading text up to "*" or "^"
    std::uint16_t hideExceptions : 2;  // HideExceptionMask of an element-hiding exception
    std::uint16_t namesEntities : 1;   // "$domain=" holds a "name.*" entry
    ResourceTypeMask types;
    std::uint8_t party;
    std::uint8_t flags;
  };
  static_assert(kMaxPatternLength < (1u << 12));
  struct DomainEntry {
    std::uint32_t hash;    // HashLowerSite or, for "name.*", HashLowerEntity of the name
    std::uint32_t offset;  // in text_
    std::uint8_t size;
    bool exclude;
    bool entity;  // "name.*"
  };
  // Rules are filed by token in one open-addressing table; each token's
  // rules are a run of `filed_`, ordered by kind, so one probe finds the
  // rules of every kind. Element-hiding exceptions ("$generichide") are
  // decided for a frame's own address like a request.
  enum Kind : std::uint8_t { kImportantRules, kBlockingRules, kExceptionRules, kHideExceptionRules, kKinds };
  struct Slot {
    std::uint32_t key = 0;  // token hash + 1; 0 marks an empty slot
    // The token's run in `filed_`; for a token with a single rule (most),
    // the rule's id and pattern offset, which spares a visit to `filed_`.
    std::uint32_t start = 0, end = 0;
    // What any of the run's rules applies to, so that a run with no rule
    // for the request's type and party is passed over without a visit.
    ResourceTypeMask types = 0;
    std::uint8_t party = 0;
    std::uint8_t kinds = 0;  // bit 1 << Kind, and kSingleRule
    static constexpr std::uint8_t kSingleRule = 0x80;
    bool Single() const { return (kinds & kSingleRule) != 0; }
  };
  // A rule as filed: its id with copies of the cheap tests, so that rules
  // for other types or the other party are passed over without a visit,
  // and where its pattern is, so that it can be fetched early.
  struct Filed {
    std::uint32_t id;
    std::uint32_t patternOffset;
    ResourceTypeMask types;
    std::uint8_t party;
    std::uint8_t kind;
  };
  struct Context;

  const Filter* FindIn(Kind kind, const Context& context) const;
  // The first matching rule of `kind` for which `stop(rule)` holds.
  template <typename Visit>
  const Filter* FindIn(Kind kind, const Context& context, const Visit& stop) const;
  class LowercaseUrl;
  class SlotList;
  // Fills in `context` for a request whose frame host is already there.
  void Prepare(const BlockRequest& request, std::string_view lowerUrl, Context& context) const;
  // The slots of the rules filed under the URL's tokens and the frame's sites.
  void FindSlots(const LowercaseUrl& url, Context& context, SlotList& slots) const;
  bool MayHaveToken(std::uint32_t hash) const {
    const std::uint32_t bit = (hash * 0x9E3779B1u) >> tokenBitsShift_;
    return (tokenBits_[bit >> 6] >> (bit & 63)) & 1u;
  }
  static constexpr std::uint32_t SlotOf(std::uint32_t key, std::size_t mask) {
    return static_cast<std::uint32_t>((key * 2654435761u) & mask);
  }
  // The table slot of a token's rules, or -1 when no rule is filed under it.
  std::int64_t FindSlot(std::uint32_t hash) const;
  bool Matches(const Filter& filter, const Context& context) const;
  bool PatternMatches(const Filter& filter, const Context& context) const;
  bool DomainsAllow(const Filter& filter, const Context& context) const;
  bool SiteIndexable(const Filter& filter) const;
  std::string_view Text(std::uint32_t offset, std::uint32_t size) const {
    return std::string_view(text_).substr(offset, size);
  }

  LargeText text_;
  LargeArray<Filter> filters_;
  std::vector<DomainEntry> domains_;
  LargeArray<Slot> table_;
  LargeArray<Filed> filed_;
  std::vector<Filed> untokened_[kKinds];  // rules with no usable token: tried always
  // One bit per token of any index (a Bloom filter with one hash): most
  // tokens of a URL belong to no rule, and this small table, unlike the
  // indexes, stays in the processor's cache.
  std::vector<std::uint64_t> tokenBits_;
  unsigned tokenBitsShift_ = 26;
  std::size_t liveRules_ = 0;  // rules not cancelled by "$badfilter"
  std::unique_ptr<const CosmeticIndex> cosmetic_;
};

}  // namespace zelm
