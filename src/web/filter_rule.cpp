#include "web/filter_rule.h"

#include <algorithm>
#include <array>
#include <utility>

#include "web/filter_cosmetic.h"

namespace zelm {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string LowerCopy(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// The first of `chars` in `text`: a plain loop, as find_first_of searches
// the set once per character of the text.
std::size_t FindAnyOf(std::string_view text, std::string_view chars) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    for (char c : chars) {
      if (text[i] == c) return i;
    }
  }
  return std::string_view::npos;
}

bool IsHostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// A bare host name with at least one inner dot, as in hosts files.
bool IsPlainHost(std::string_view s) {
  if (s.empty() || s.front() == '.' || s.back() == '.' || s.find('.') == std::string_view::npos) {
    return false;
  }
  return std::all_of(s.begin(), s.end(), IsHostChar);
}

bool IsHostsAddress(std::string_view s) {
  return s == "0.0.0.0" || s == "127.0.0.1" || s == "::" || s == "::1" || s == "0" ||
         s == "255.255.255.255";
}

struct TypeName {
  std::string_view name;
  ResourceType type;
};

// Option names of filter lists.
constexpr std::array<TypeName, 18> kOptionTypes{{
    {"script", ResourceType::Script},       {"image", ResourceType::Image},
    {"stylesheet", ResourceType::Stylesheet}, {"css", ResourceType::Stylesheet},
    {"subdocument", ResourceType::Subdocument}, {"frame", ResourceType::Subdocument},
    {"xmlhttprequest", ResourceType::Xhr},  {"xhr", ResourceType::Xhr},
    {"ping", ResourceType::Ping},           {"beacon", ResourceType::Ping},
    {"media", ResourceType::Media},         {"font", ResourceType::Font},
    {"object", ResourceType::Object},       {"object-subrequest", ResourceType::Object},
    {"websocket", ResourceType::Websocket}, {"other", ResourceType::Other},
    {"document", ResourceType::Document},   {"doc", ResourceType::Document},
}};

// Request type names of browsers and crawlers.
constexpr std::array<TypeName, 22> kRequestTypes{{
    {"document", ResourceType::Document},     {"main_frame", ResourceType::Document},
    {"mainframe", ResourceType::Document},    {"sub_frame", ResourceType::Subdocument},
    {"subframe", ResourceType::Subdocument},  {"subdocument", ResourceType::Subdocument},
    {"script", ResourceType::Script},         {"image", ResourceType::Image},
    {"imageset", ResourceType::Image},        {"stylesheet", ResourceType::Stylesheet},
    {"font", ResourceType::Font},             {"object", ResourceType::Object},
    {"object_subrequest", ResourceType::Object}, {"xhr", ResourceType::Xhr},
    {"xmlhttprequest", ResourceType::Xhr},    {"fetch", ResourceType::Xhr},
    {"ping", ResourceType::Ping},             {"beacon", ResourceType::Ping},
    {"media", ResourceType::Media},           {"websocket", ResourceType::Websocket},
    {"json", ResourceType::Script},           {"fedcm", ResourceType::Script},
}};

template <std::size_t N>
std::optional<ResourceType> FindType(const std::array<TypeName, N>& table, std::string_view name) {
  for (const TypeName& entry : table) {
    if (entry.name == name) return entry.type;
  }
  return std::nullopt;
}

// "$domain=a.example|~b.a.example": false when an entry is empty or not a
// host name (regular-expression entries of some lists), so the rule is
// skipped rather than applied on every site. `at` is where `value` starts
// in the rule's line.
bool ParseDomains(std::string_view value, std::size_t at, FilterRule& rule) {
  if (value.empty()) return false;
  while (true) {
    const auto bar = value.find('|');
    std::string_view entry = value.substr(0, bar);
    const bool exclude = entry.starts_with('~');
    if (exclude) {
      entry.remove_prefix(1);
      ++at;
    }
    std::string_view host = entry.ends_with(".*") ? entry.substr(0, entry.size() - 2) : entry;
    if (host.empty() || host.size() > 253 || !std::all_of(host.begin(), host.end(), IsHostChar)) return false;
    // The blocker stores at most this many sites per rule; cutting the list
    // could turn an exclusion-only rule into one for every site.
    if (rule.domains.size() >= 0xFFFF) return false;
    DomainOption& option = rule.domains.emplace_back();
    option.name = LowerCopy(entry);
    option.exclude = exclude;
    if (option.name == entry) option.at = static_cast<std::uint32_t>(at);
    if (bar == std::string_view::npos) return true;
    value.remove_prefix(bar + 1);
    at += bar + 1 - exclude;
  }
}

// Applies the options after "$" (which start at `at` in the rule's line);
// false when one of them cannot be honoured by a network blocker (the rule
// is then skipped whole).
bool ParseOptions(std::string_view options, std::size_t at, FilterRule& rule) {
  ResourceTypeMask positive = 0;
  ResourceTypeMask negative = kAllResourceTypes;
  while (true) {
    const auto comma = options.find(',');
    const std::string_view untrimmed = options.substr(0, comma);
    const std::string_view raw = Trim(untrimmed);
    const std::size_t rawAt = at + static_cast<std::size_t>(raw.data() - untrimmed.data());
    // Option names are short; a long option is a "domain=" list, whose
    // value keeps its own lowercase copy, so only the name is lowered here.
    char lowered[32];
    const std::size_t nameLength = std::min(raw.find('=') == std::string_view::npos ? raw.size() : raw.find('=') + 1,
                                            sizeof lowered);
    for (std::size_t i = 0; i < nameLength; ++i) lowered[i] = Lower(raw[i]);
    std::string_view name(lowered, nameLength);
    const bool negated = name.starts_with('~');
    if (negated) name.remove_prefix(1);
    const auto equals = name.find('=');
    const std::string_view key = name.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : raw.substr(raw.find('=') + 1);
    if (equals != std::string_view::npos) {
      const std::size_t valueAt = rawAt + raw.find('=') + 1;
      if (negated || (key != "domain" && key != "from") || !ParseDomains(value, valueAt, rule)) return false;
    } else if (key == "third-party" || key == "3p") {
      rule.party = negated ? kFirstParty : kThirdParty;
    } else if (key == "first-party" || key == "1p") {
      rule.party = negated ? kThirdParty : kFirstParty;
    } else if (key == "important" && !negated) {
      rule.important = true;
    } else if (key == "match-case" && !negated) {
      rule.matchCase = true;
    } else if (key == "badfilter" && !negated) {
      rule.badfilter = true;
    } else if ((key == "generichide" || key == "ghide") && !negated) {
      rule.hideExceptions |= kGenericHide;
    } else if ((key == "specifichide" || key == "shide") && !negated) {
      rule.hideExceptions |= kSpecificHide;
    } else if ((key == "elemhide" || key == "ehide") && !negated) {
      rule.hideExceptions |= kGenericHide | kSpecificHide;
    } else if (key == "all" && !negated) {
      positive = kAllResourceTypes;
    } else if (const std::optional<ResourceType> type = FindType(kOptionTypes, key)) {
      if (negated) {
        negative = static_cast<ResourceTypeMask>(negative & ~TypeBit(*type));
      } else {
        positive = static_cast<ResourceTypeMask>(positive | TypeBit(*type));
      }
    } else {
      // popup, csp, redirect, removeparam, element-hiding exceptions and
      // everything unknown: honouring only part of such a rule would block
      // more than its author meant.
      return false;
    }
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
    at += comma + 1;
  }
  rule.types = positive == 0 ? negative : static_cast<ResourceTypeMask>(positive & negative);
  return rule.types != 0;
}

// A part between wildcards holding "^" longer than the matcher searches in
// a word or two.
bool HasLongSeparatorSegment(std::string_view pattern) {
  for (std::size_t start = 0; start <= pattern.size();) {
    const std::size_t end = std::min(pattern.find('*', start), pattern.size());
    const std::string_view segment = pattern.substr(start, end - start);
    if (segment.size() > kMaxSeparatorSegment && segment.find('^') != std::string_view::npos) return true;
    start = end + 1;
  }
  return false;
}

// Pattern characters that say something: not wildcards, separators or anchors.
std::size_t MeaningfulCharacters(std::string_view pattern) {
  return static_cast<std::size_t>(
      std::count_if(pattern.begin(), pattern.end(), [](char c) { return c != '*' && c != '^' && c != '|'; }));
}

}  // namespace

ResourceType ResourceTypeFromName(std::string_view name) {
  return FindType(kRequestTypes, name).value_or(ResourceType::Other);
}

bool FilterRule::HasIncludedSite() const {
  return std::any_of(domains.begin(), domains.end(), [](const DomainOption& d) { return !d.exclude; });
}

LineKind ParseFilterLine(std::string_view line, FilterRule& rule) {
  // Reset field by field: a list loads into one rule object, and its
  // strings keep their capacity from line to line.
  rule.pattern.clear();
  rule.patternAt = kNotInLine;
  rule.domains.clear();
  rule.types = kAllResourceTypes;
  rule.party = kAnyParty;
  rule.hideExceptions = 0;
  rule.exception = rule.important = rule.matchCase = false;
  rule.hostAnchor = rule.leftAnchor = rule.rightAnchor = rule.badfilter = false;
  line = Trim(line);
  if (line.starts_with("\xEF\xBB\xBF")) line = Trim(line.substr(3));
  rule.text = line;
  if (line.empty() || line[0] == '!' || line[0] == '[') return LineKind::Ignored;
  if (FindCosmeticMarker(line) != std::string_view::npos) return LineKind::Cosmetic;
  if (line[0] == '#') return LineKind::Ignored;  // a hosts file's comment

  // Hosts-file lines: an address, then host names; a "#" starts a comment.
  if (const auto space = FindAnyOf(line, " \t"); space != std::string_view::npos) {
    std::string_view rest = Trim(line.substr(space));
    rest = Trim(rest.substr(0, rest.find('#')));
    if (!IsHostsAddress(line.substr(0, space)) || !IsPlainHost(rest)) return LineKind::Unsupported;
    rule.pattern.assign(rest);
    for (char& c : rule.pattern) c = Lower(c);
    rule.pattern += '^';
    rule.hostAnchor = true;
    return LineKind::Network;
  }
  if (IsPlainHost(line)) {
    rule.pattern.assign(line);
    for (char& c : rule.pattern) c = Lower(c);
    rule.pattern += '^';
    rule.hostAnchor = true;
    return LineKind::Network;
  }

  std::string_view pattern = line;
  if (pattern.starts_with("@@")) {
    rule.exception = true;
    pattern.remove_prefix(2);
  }
  if (const auto dollar = pattern.rfind('$'); dollar != std::string_view::npos) {
    const std::string_view options = pattern.substr(dollar + 1);
    // A "$" inside a pattern (".com/$ads") is followed by no option list.
    if (!options.empty() && options.front() != '/') {
      const std::size_t optionsAt = static_cast<std::size_t>(options.data() - line.data());
      if (!ParseOptions(options, optionsAt, rule)) return LineKind::Unsupported;
      pattern = pattern.substr(0, dollar);
    }
  }
  // Element-hiding exceptions say where hiding stops, and only an
  // exception can say so.
  if (rule.hideExceptions != 0 && (!rule.exception || rule.important)) return LineKind::Unsupported;
  // Regular-expression rules are few (about thirty in EasyList and
  // EasyPrivacy together) and would need a regex engine in the hot path.
  if (pattern.size() >= 2 && pattern.front() == '/' && pattern.back() == '/') {
    return LineKind::Unsupported;
  }
  if (pattern.starts_with("||")) {
    rule.hostAnchor = true;
    pattern.remove_prefix(2);
  } else if (pattern.starts_with('|')) {
    rule.leftAnchor = true;
    pattern.remove_prefix(1);
  }
  if (pattern.ends_with('|')) {
    rule.rightAnchor = true;
    pattern.remove_suffix(1);
  }
  // Wildcards at an open end say nothing.
  if (!rule.hostAnchor && !rule.leftAnchor) {
    while (pattern.starts_with('*')) pattern.remove_prefix(1);
  }
  if (!rule.rightAnchor) {
    while (pattern.ends_with('*')) pattern.remove_suffix(1);
  }
  if (pattern.size() > kMaxPatternLength || FindAnyOf(pattern, " \t|") != std::string_view::npos ||
      HasLongSeparatorSegment(pattern)) {
    return LineKind::Unsupported;
  }
  // A host anchor with nothing after it would block every request.
  if (rule.hostAnchor && pattern.empty()) return LineKind::Unsupported;
  // One or two characters, or nothing but the party, are in nearly every
  // URL: such a line is noise (a broken download, a stray word), not a rule
  // anyone meant for every site.
  const std::size_t meaningful = MeaningfulCharacters(pattern);
  if (!rule.HasIncludedSite() && rule.hideExceptions == 0 &&
      ((meaningful > 0 && meaningful < 3) || (meaningful == 0 && rule.types == kAllResourceTypes))) {
    return LineKind::TooGeneric;
  }
  rule.pattern.assign(pattern);
  if (!rule.matchCase) {
    for (char& c : rule.pattern) c = Lower(c);
  }
  rule.patternAt = static_cast<std::uint32_t>(pattern.data() - line.data());
  if (std::string_view(rule.pattern) != pattern) rule.patternAt = kNotInLine;
  return LineKind::Network;
}

std::string WithoutBadfilterOption(std::string_view line) {
  line = Trim(line);
  const auto dollar = line.rfind('$');
  if (dollar == std::string_view::npos) return std::string(line);
  std::string out(line.substr(0, dollar));
  std::string_view options = line.substr(dollar + 1);
  bool first = true;
  while (true) {
    const auto comma = options.find(',');
    const std::string_view option = Trim(options.substr(0, comma));
    if (LowerCopy(option) != "badfilter") {
      out += first ? '$' : ',';
      out += option;
      first = false;
    }
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace zelm
