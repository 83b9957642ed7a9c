#include "web/ad_blocker.h"

#include <array>

#include "model/safe_file.h"

namespace zelm {
namespace {

// Registrable domains block the whole site with its subdomains; the
// subdomain entries at the end block only their own subtree, for sites
// whose main domain must keep working.
constexpr std::array<std::string_view, 90> kBuiltInHosts{
    // Ad serving and syndication of the large platforms.
    "doubleclick.net", "googlesyndication.com", "googleadservices.com", "googletagservices.com",
    "amazon-adsystem.com", "adnxs.com", "advertising.com", "media.net", "adsrvr.org",
    // Exchanges, supply-side and header bidding, native, pop-under, video ads.
    "rubiconproject.com", "pubmatic.com", "openx.net", "casalemedia.com", "indexww.com",
    "criteo.com", "criteo.net", "taboola.com", "outbrain.com", "revcontent.com", "mgid.com",
    "sharethrough.com", "triplelift.com", "smartadserver.com", "adform.net", "teads.tv",
    "spotxchange.com", "springserve.com", "yieldmo.com", "gumgum.com", "bidswitch.net",
    "propellerads.com", "popads.net", "adcash.com", "exoclick.com", "adroll.com",
    // Data management and audience measurement.
    "bluekai.com", "krxd.net", "demdex.net", "exelator.com", "scorecardresearch.com",
    "quantserve.com", "crwdcntrl.net", "rlcdn.com", "moatads.com", "adsafeprotected.com",
    // Web analytics and tag managers.
    "google-analytics.com", "googletagmanager.com", "statcounter.com", "omtrdc.net", "2o7.net",
    "tealiumiq.com", "getclicky.com", "chartbeat.net",
    // Social-network pixel hosts with their own domains.
    "ads-twitter.com", "sc-static.net",
    // Session replay, product analytics, experiments, performance monitoring.
    "hotjar.com", "mouseflow.com", "fullstory.com", "crazyegg.com", "luckyorange.com",
    "clarity.ms", "mixpanel.com", "amplitude.com", "heapanalytics.com", "optimizely.com",
    "visualwebsiteoptimizer.com", "nr-data.net",
    // Mobile attribution.
    "app-measurement.com", "appsflyer.com", "adjust.com", "kochava.com", "branch.io",
    // Subdomains: advertising, analytics and event hosts of sites that stay usable.
    "adservice.google.com", "analytics.google.com", "ads.youtube.com", "ads.yahoo.com",
    "connect.facebook.net", "pixel.facebook.com", "an.facebook.com", "analytics.twitter.com",
    "px.ads.linkedin.com", "snap.licdn.com", "analytics.tiktok.com", "ct.pinterest.com",
    "tr.snapchat.com", "alb.reddit.com", "bat.bing.com", "js-agent.newrelic.com",
    "cdn.segment.com", "api.segment.io",
};

constexpr std::array<std::string_view, 7> kPathPatterns{
    "/pagead/",      "/ads/ga-audiences", "/ptracking",    "/api/stats/ads",
    "/adserver/",    "/banner_ads/",      "/doubleclick/",
};

// Matched anywhere in the lowercased URL, in ultra-light mode only.
constexpr std::array<std::string_view, 4> kTelemetryRules{
    "youtube.com/api/stats/",
    "youtube.com/youtubei/v1/log_event",
    "play.google.com/log",
    "jnn-pa.googleapis.com",
};

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Replaces `out` with the trimmed, lowercased line; reusing one buffer keeps
// loading a list of tens of thousands of lines free of allocations.
void TrimLowerInto(std::string_view s, std::string& out) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  out.assign(s);
  for (char& c : out) c = AsciiLower(c);
}

// The lowercase copy every test works on: ASCII letters lowercased, and
// anything beyond ASCII turned into "?", which occurs in no host name and
// no pattern.
void NarrowLower(std::u16string_view uri, char* out) {
  for (std::size_t i = 0; i < uri.size(); ++i) {
    out[i] = uri[i] < 128 ? AsciiLower(static_cast<char>(uri[i])) : '?';
  }
}

// The telemetry rules are meant for the URL lowercased with the Unicode
// rule. The only characters beyond ASCII whose Unicode lowercase holds an
// ASCII character are KELVIN SIGN ("k") and CAPITAL I WITH DOT ABOVE ("i"
// followed by a combining dot), so while no rule contains "k" or ends in
// "i", the narrow copy finds exactly the same matches.
constexpr bool RulesNeedOnlyAsciiLowercase() {
  for (std::string_view rule : kTelemetryRules) {
    if (rule.find('k') != std::string_view::npos || rule.ends_with('i')) return false;
  }
  return true;
}
static_assert(RulesNeedOnlyAsciiLowercase());

bool MatchesTelemetry(std::string_view lower) {
  for (std::string_view rule : kTelemetryRules) {
    if (lower.find(rule) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

AdBlocker::AdBlocker() : pathPatterns(kPathPatterns.begin(), kPathPatterns.end()) {
  for (std::string_view host : kBuiltInHosts) domains.emplace(host);
}

std::string_view RequestHost(std::string_view url) {
  const auto scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  // User information goes before the port is cut, so that in
  // "user:pass@host" the password is not mistaken for a port.
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  return rest.substr(0, rest.find(':'));
}

bool AdBlocker::MatchesDomainOrPath(std::string_view lower) const {
  std::string_view host = RequestHost(lower);
  while (!host.empty()) {
    if (domains.find(host) != domains.end()) return true;
    const auto dot = host.find('.');
    if (dot == std::string_view::npos) break;
    host.remove_prefix(dot + 1);
  }
  for (const std::string& pattern : pathPatterns) {
    if (lower.find(pattern) != std::string_view::npos) return true;
  }
  return false;
}

bool AdBlocker::ShouldBlock(std::u16string_view uri, bool ultraLightMode) const {
  const bool hostAndPath = enabled && !uri.empty();
  if (!hostAndPath && !ultraLightMode) return false;
  // One lowercase copy serves every test; it stays on the stack for all
  // but unusually long URLs.
  std::array<char, 1024> onStack;
  std::string onHeap;
  char* copy = onStack.data();
  if (uri.size() > onStack.size()) {
    onHeap.resize(uri.size());
    copy = onHeap.data();
  }
  NarrowLower(uri, copy);
  const std::string_view lower(copy, uri.size());
  if (hostAndPath && MatchesDomainOrPath(lower)) return true;
  return ultraLightMode && MatchesTelemetry(lower);
}

bool AdBlocker::AddCustomRule(std::string_view line) {
  std::string rule;
  TrimLowerInto(line, rule);
  return AddTrimmedRule(rule);
}

bool AdBlocker::AddTrimmedRule(std::string_view rule) {
  std::string_view name = rule;
  if (name.starts_with("||")) name.remove_prefix(2);
  const auto end = name.find_first_of("^/$");
  std::string_view rest = end == std::string_view::npos ? std::string_view() : name.substr(end);
  name = name.substr(0, end);
  // Only a separator and options may follow the name. A rule for some paths
  // of a site ("||twitter.com^*/log.json") or for the pages of some sites
  // ("$domain=") names no host to block everywhere; taking its host would
  // block the whole site.
  if (rest.starts_with('^') || rest == "/") rest.remove_prefix(1);
  if (!rest.empty() && (rest.front() != '$' || rest.find("domain=") != std::string_view::npos)) {
    return false;
  }
  if (name.empty() || name.find('.') == std::string_view::npos) return false;
  return domains.emplace(name).second;
}

std::size_t AdBlocker::LoadCustomListText(std::string_view text) {
  std::size_t added = 0;
  std::string line;
  while (!text.empty()) {
    const auto end = text.find('\n');
    TrimLowerInto(text.substr(0, end), line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Comments, section headers, element hiding and exceptions carry no host to block.
    if (line.empty() || line[0] == '!' || line[0] == '#' || line[0] == '[' ||
        line.find("##") != std::string::npos || line.starts_with("@@")) {
      continue;
    }
    if (AddTrimmedRule(line)) ++added;
  }
  return added;
}

std::size_t AdBlocker::LoadCustomList(const std::string& path) {
  std::string text;
  if (!ReadWholeFile(path, text)) return 0;
  return LoadCustomListText(text);
}

}  // namespace zelm
