// One line of a filter list, reduced to what the network blocker needs:
// the URL pattern with its anchors, and the options that narrow where it
// applies. Lines the blocker cannot honour exactly are refused as a whole,
// never turned into a broader rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/resource_type.h"

namespace zelm {

// The type named by a request's "type" (browser extension and crawler
// names: "xhr", "fetch", "sub_frame", "beacon", ...); unknown names are
// Other, so a new kind of request is still decided.
ResourceType ResourceTypeFromName(std::string_view name);

// Which side of the page boundary a rule applies to.
enum PartyMask : std::uint8_t { kFirstParty = 1, kThirdParty = 2, kAnyParty = 3 };

// What an element-hiding exception option turns off on the pages it
// matches: "$generichide" the rules for every site, "$specifichide" the
// rules naming the site, "$elemhide" both.
enum HideExceptionMask : std::uint8_t { kGenericHide = 1, kSpecificHide = 2 };

// Longer patterns are refused: no list has one, and the matcher's work per
// request grows with the pattern. A part between wildcards that holds "^"
// is searched bit-parallel, with work growing with its length: those are
// kept short (the public lists' longest is 82 characters with two "^").
inline constexpr std::size_t kMaxPatternLength = 2048;
inline constexpr std::size_t kMaxSeparatorSegment = 128;
// Where a part of a rule is not written in its line as the rule keeps it.
inline constexpr std::uint32_t kNotInLine = UINT32_MAX;

struct DomainOption {
  std::string name;               // lowercase; "name.*" matches the name under any public suffix
  std::uint32_t at = kNotInLine;  // where the line holds it as kept
  bool exclude = false;           // "~name"
};

struct FilterRule {
  std::string_view text;                 // the line as the rule's own text: trimmed, without a byte-order mark
  std::string pattern;                   // "*" and "^" are special; lowercase unless matchCase
  std::uint32_t patternAt = kNotInLine;  // where `text` holds the pattern as kept
  std::vector<DomainOption> domains;     // "$domain=" entries
  ResourceTypeMask types = kAllResourceTypes;
  std::uint8_t party = kAnyParty;
  std::uint8_t hideExceptions = 0;  // HideExceptionMask of "$generichide", "$elemhide", ...
  bool exception = false;   // "@@"
  bool important = false;   // "$important": beats exceptions
  bool matchCase = false;
  bool hostAnchor = false;  // "||": starts at a label of the host
  bool leftAnchor = false;  // "|": starts at the start of the URL
  bool rightAnchor = false; // "|" at the end: ends at the end of the URL
  bool badfilter = false;   // cancels the rule written the same way without it
  bool HasIncludedSite() const;
};

enum class LineKind {
  Network,      // `rule` holds the parsed rule
  Cosmetic,     // an element-hiding line (see filter_cosmetic.h)
  Ignored,      // empty, comment, header
  Unsupported,  // a network rule the blocker cannot honour exactly; skipped
  TooGeneric,   // a rule that would apply to nearly every request ("a", "*"); skipped
};

// Parses one line of a filter list or a hosts file. Plain host names and
// hosts-file lines ("0.0.0.0 ads.example") block that host. Linear in the
// line's length.
LineKind ParseFilterLine(std::string_view line, FilterRule& rule);

// The line as written with its "badfilter" option taken out: the key that
// pairs a "$badfilter" line with the rule it cancels.
std::string WithoutBadfilterOption(std::string_view line);

}  // namespace zelm
