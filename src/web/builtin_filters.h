// The browser's own block rules, written as a filter list so that the same
// engine decides them with every other list: an exception of any list
// ("@@||connect.facebook.net^" in the user's own list) lets through what
// they block, and "$important" still beats exceptions.
//   - 90 hosts of advertising, tracking and analytics services, each
//     blocking its host and subdomains ("||doubleclick.net^"; a registrable
//     domain as "$third-party" and "$document", see HostRules);
//   - 7 URL substrings matched anywhere in the URL ("/pagead/");
//   - 4 telemetry rules of the video site and its company, matched anywhere
//     in the URL, which only ultra-light mode adds.
#pragma once

#include <string_view>

#include "web/filter_engine.h"

namespace zelm {

// The hosts and substrings, one rule a line.
std::string_view BuiltInFilterList();
// The telemetry rules, one a line.
std::string_view UltraLightFilterList();

// Adds both to `builder`, the telemetry rules in their own group.
void AddBuiltInLists(FilterEngineBuilder& builder);

}  // namespace zelm
