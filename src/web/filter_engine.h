// The network blocker for full filter lists. Every rule is filed under one
// token of its pattern (a run of letters and digits that any matching URL
// must contain whole), the rarest one across all rules; a decision splits
// the URL into tokens and tests only the rules filed under them. The rules
// live in a few flat arrays, and a decision allocates nothing for URLs of
// ordinary length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "web/filter_memory.h"
#include "web/filter_rule.h"

namespace zelm {

// One request as the blocker sees it. `frameUrl` is the page or frame that
// made it (empty when unknown: the request is then its own first party).
struct BlockRequest {
  std::string_view url;
  std::string_view frameUrl;
  ResourceType type = ResourceType::Other;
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
};

class FilterEngine;

class FilterEngineBuilder {
 public:
  FilterEngineBuilder();
  ~FilterEngineBuilder();
  FilterEngineBuilder(const FilterEngineBuilder&) = delete;
  FilterEngineBuilder& operator=(const FilterEngineBuilder&) = delete;

  FilterListCounts AddList(std::string_view text);
  // Consumes the collected rules.
  std::shared_ptr<const FilterEngine> Build();

 private:
  struct Pending;
  std::unique_ptr<Pending> pending_;
};

class FilterEngine {
 public:
  BlockDecision Decide(const BlockRequest& request) const;
  std::size_t RuleCount() const { return liveRules_; }
  // Heap bytes the rules and their index take.
  std::size_t MemoryBytes() const;

 private:
  friend class FilterEngineBuilder;

  struct Filter {
    std::uint32_t textOffset, textSize;        // in text_
    std::uint32_t patternOffset, patternSize;  // in text_
    std::uint32_t domainsOffset;               // in domains_
    std::uint16_t domainsCount;
    std::uint16_t literalSize;  // the pattern's leading text up to "*" or "^"
    ResourceTypeMask types;
    std::uint8_t party;
    std::uint8_t flags;
  };
  struct DomainEntry {
    std::uint32_t offset;  // in text_
    std::uint16_t size;
    bool exclude;
  };
  // Rules are filed by token in one open-addressing table; each token's
  // rules are a run of `filed_`, ordered by kind, so one probe finds the
  // rules of all three kinds.
  enum Kind : std::uint8_t { kImportantRules, kBlockingRules, kExceptionRules, kKinds };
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
  bool MayHaveToken(std::uint32_t hash) const {
    const std::uint32_t bit = (hash * 0x9E3779B1u) >> tokenBitsShift_;
    return (tokenBits_[bit >> 6] >> (bit & 63)) & 1u;
  }
  // The table slot of a token's rules, or -1 when no rule is filed under it.
  std::int64_t FindSlot(std::uint32_t hash) const;
  bool Matches(const Filter& filter, const Context& context) const;
  bool PatternMatches(const Filter& filter, const Context& context) const;
  bool DomainsAllow(const Filter& filter, std::string_view frameHost) const;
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
};

// The host part of a lowercased URL: after "://" (or from the start), up to
// the first "/", "?" or "#", without user information, without the port.
std::string_view RequestHost(std::string_view lowerUrl);
// Lowercase ASCII hash of a run of letters and digits, as the index files it.
std::uint32_t TokenHash(std::string_view token);
// The registrable part of a host ("news.bbc.co.uk" -> "bbc.co.uk"), by the
// common public suffix shapes.
std::string_view RegistrableDomain(std::string_view host);

}  // namespace zelm
