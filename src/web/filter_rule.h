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

struct FilterRule {
  std::string pattern;  // "*" and "^" are special; lowercase unless matchCase
  std::vector<std::string> includeDomains;  // "$domain=" entries; "name.*" matches any suffix
  std::vector<std::string> excludeDomains;  // "$domain=~" entries
  ResourceTypeMask types = kAllResourceTypes;
  std::uint8_t party = kAnyParty;
  bool exception = false;   // "@@"
  bool important = false;   // "$important": beats exceptions
  bool matchCase = false;
  bool hostAnchor = false;  // "||": starts at a label of the host
  bool leftAnchor = false;  // "|": starts at the start of the URL
  bool rightAnchor = false; // "|" at the end: ends at the end of the URL
  bool badfilter = false;   // cancels the rule written the same way without it
};

enum class LineKind {
  Network,      // `rule` holds the parsed rule
  Ignored,      // empty, comment, header, element hiding
  Unsupported,  // a network rule the blocker cannot honour exactly; skipped
};

// Parses one line of a filter list or a hosts file. Plain host names and
// hosts-file lines ("0.0.0.0 ads.example") block that host.
LineKind ParseFilterLine(std::string_view line, FilterRule& rule);

// The line as written with its "badfilter" option taken out: the key that
// pairs a "$badfilter" line with the rule it cancels.
std::string WithoutBadfilterOption(std::string_view line);

}  // namespace zelm
