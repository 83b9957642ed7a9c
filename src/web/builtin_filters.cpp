#include "web/builtin_filters.h"

#include <array>
#include <string>

namespace zelm {
namespace {

// Registrable domains block the whole site with its subdomains; the
// subdomain entries at the end block only their own subtree, for sites
// whose main domain must keep working. The hosts are ones the public lists
// block themselves (most of them from other sites' pages): with the lists
// loaded the built-in list then blocks nothing they let through on
// purpose, and it still blocks the hosts while the lists are missing.
constexpr std::array<std::string_view, 90> kBuiltInHosts{
    // Ad serving and syndication of the large platforms.
    "doubleclick.net",
    "googlesyndication.com",
    "googleadservices.com",
    "googletagservices.com",
    "amazon-adsystem.com",
    "adnxs.com",
    "advertising.com",
    "smaato.net",
    "adsrvr.org",
    // Exchanges, supply-side and header bidding, native, pop-under, video ads.
    "rubiconproject.com",
    "pubmatic.com",
    "openx.net",
    "casalemedia.com",
    "indexww.com",
    "criteo.com",
    "criteo.net",
    "taboola.com",
    "outbrain.com",
    "revcontent.com",
    "mgid.com",
    "sharethrough.com",
    "triplelift.com",
    "smartadserver.com",
    "adform.net",
    "teads.tv",
    "spotxchange.com",
    "springserve.com",
    "yieldmo.com",
    "gumgum.com",
    "bidswitch.net",
    "propellerads.com",
    "popads.net",
    "adcash.com",
    "exoclick.com",
    "adroll.com",
    // Data management and audience measurement.
    "bluekai.com",
    "krxd.net",
    "demdex.net",
    "exelator.com",
    "scorecardresearch.com",
    "imrworldwide.com",
    "crwdcntrl.net",
    "rlcdn.com",
    "moatads.com",
    "adsafeprotected.com",
    // Web analytics and tag managers.
    "google-analytics.com",
    "googletagmanager.com",
    "statcounter.com",
    "omtrdc.net",
    "2o7.net",
    "tealiumiq.com",
    "getclicky.com",
    "chartbeat.net",
    // Social-network pixel hosts with their own domains.
    "ads-twitter.com",
    "sc-static.net",
    // Session replay, product analytics, experiments, performance monitoring.
    "hotjar.com",
    "mouseflow.com",
    "fullstory.com",
    "crazyegg.com",
    "luckyorange.com",
    "clarity.ms",
    "mixpanel.com",
    "amplitude.com",
    "heapanalytics.com",
    "convertexperiments.com",
    "kameleoon.com",
    "nr-data.net",
    // Mobile attribution.
    "app-measurement.com",
    "appsflyer.com",
    "adjust.com",
    "kochava.com",
    "branch.io",
    // Subdomains: advertising, analytics and event hosts of sites that stay usable.
    "adservice.google.com",
    "analytics.google.com",
    "ads.youtube.com",
    "analytics.yahoo.com",
    "ads.linkedin.com",
    "pixel.facebook.com",
    "pixel.wp.com",
    "analytics.twitter.com",
    "stats.wp.com",
    "snap.licdn.com",
    "analytics.tiktok.com",
    "ct.pinterest.com",
    "tr.snapchat.com",
    "alb.reddit.com",
    "bat.bing.com",
    "js-agent.newrelic.com",
    "cdn.segment.com",
    "api.segment.io",
};

// Matched anywhere in the lowercased URL, query included. A trailing "*"
// keeps a substring that begins and ends with "/" from reading as a
// regular expression; it matches the same URLs.
constexpr std::array<std::string_view, 7> kUrlSubstrings{
    "/pagead/*", "/ads/ga-audiences", "/ptracking", "/api/stats/ads", "/adserver/*", "/banner_ads/*", "/doubleclick/*",
};

// Matched anywhere in the lowercased URL, in ultra-light mode only. The
// last one is a host name: the "*" keeps it a substring rather than a
// host rule.
constexpr std::array<std::string_view, 4> kTelemetryRules{
    "youtube.com/api/stats/",
    "youtube.com/youtubei/v1/log_event",
    "play.google.com/log",
    "jnn-pa.googleapis.com*",
};

// The telemetry rules are meant for the URL lowercased with the Unicode
// rule, and the engine compares an ASCII-lowercased copy in which every
// other character is "?". The only characters beyond ASCII whose Unicode
// lowercase holds an ASCII character are KELVIN SIGN ("k") and CAPITAL I
// WITH DOT ABOVE ("i" followed by a combining dot), so while no rule
// contains "k" or ends in "i", both find exactly the same matches.
constexpr bool RulesNeedOnlyAsciiLowercase() {
  for (std::string_view rule : kTelemetryRules) {
    if (rule.find('k') != std::string_view::npos || rule.ends_with('i')) return false;
  }
  return true;
}
static_assert(RulesNeedOnlyAsciiLowercase());

std::string Lines(const auto& rules) {
  std::string text;
  for (std::string_view rule : rules) {
    text += rule;
    text += '\n';
  }
  return text;
}

// A registrable domain is blocked in every request from another site's
// page and as a page of its own: what is left, a page of the site asking
// for its own files, cannot happen once its pages are blocked (and is what
// the public lists leave alone too). A subdomain entry is blocked on its
// own site's pages as well: that is where such a host tracks.
std::string HostRules() {
  std::string text;
  for (std::string_view host : kBuiltInHosts) {
    const std::string rule = "||" + std::string(host) + "^";
    if (RegistrableDomain(host) == host) {
      text += rule;
      text += "$third-party\n";
      text += rule;
      text += "$document\n";
    } else {
      text += rule;
      text += '\n';
    }
  }
  return text;
}

}  // namespace

std::string_view BuiltInFilterList() {
  static const std::string text = HostRules() + Lines(kUrlSubstrings);
  return text;
}

std::string_view UltraLightFilterList() {
  static const std::string text = Lines(kTelemetryRules);
  return text;
}

void AddBuiltInLists(FilterEngineBuilder& builder) {
  builder.AddList(BuiltInFilterList(), kListRules);
  builder.AddList(UltraLightFilterList(), kUltraLightRules);
}

}  // namespace zelm
