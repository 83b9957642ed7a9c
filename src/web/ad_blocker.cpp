#include "web/ad_blocker.h"

#include <array>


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

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The copies every test works on: anything beyond ASCII turned into "?",
// which occurs in no host name and no pattern (URLs from the engine are
// percent-encoded anyway), optionally with ASCII letters lowercased.
std::string_view NarrowInto(std::u16string_view uri, bool lower, std::array<char, 1024>& onStack,
                            std::string& onHeap) {
  char* out = onStack.data();
  if (uri.size() > onStack.size()) {
    onHeap.resize(uri.size());
    out = onHeap.data();
  }
  for (std::size_t i = 0; i < uri.size(); ++i) {
    const char c = uri[i] < 128 ? static_cast<char>(uri[i]) : '?';
    out[i] = lower ? AsciiLower(c) : c;
  }
  return std::string_view(out, uri.size());
}

std::string_view NarrowLower(std::u16string_view uri, std::array<char, 1024>& onStack, std::string& onHeap) {
  return NarrowInto(uri, true, onStack, onHeap);
}

std::string_view Narrow(std::u16string_view uri, std::array<char, 1024>& onStack, std::string& onHeap) {
  return NarrowInto(uri, false, onStack, onHeap);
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

bool AdBlocker::MatchesBuiltIn(std::string_view lower) const {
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

void AdBlocker::LoadInBackground(std::string userDataFolder, std::vector<std::string> systemFolders,
                                 std::int64_t nowSeconds) {
  std::jthread previous = std::move(loader_);
  loader_ = std::jthread([this, folder = std::move(userDataFolder), systemFolders = std::move(systemFolders),
                          nowSeconds, previous = std::move(previous)](std::stop_token stop) mutable {
    if (previous.joinable()) previous.join();
    // A browser closing during start-up does not wait for the lists.
    if (stop.stop_requested()) return;
    SeedListsFromSystem(folder, systemFolders, nowSeconds);
    if (stop.stop_requested()) return;
    LoadedFilterLists loaded = LoadFilterLists(folder);
    SetLists(std::move(loaded.engine));
    const std::lock_guard lock(statusMutex_);
    status_ = std::move(loaded.lists);
  });
}

void AdBlocker::WaitForLists() {
  if (loader_.joinable()) loader_.join();
}

std::vector<FilterListStatus> AdBlocker::ListStatus() const {
  const std::lock_guard lock(statusMutex_);
  return status_;
}

std::size_t AdBlocker::LoadCustomListText(std::string_view text) {
  FilterEngineBuilder builder;
  builder.AddList(text);
  std::shared_ptr<const FilterEngine> lists = builder.Build();
  const std::size_t rules = lists->RuleCount();
  SetLists(std::move(lists));
  return rules;
}

bool AdBlocker::ShouldBlock(const WebRequestView& request, bool ultraLightMode) const {
  const bool lists = enabled && !request.url.empty();
  if (!lists && !ultraLightMode) return false;
  // One narrow copy of each URL serves every test; they stay on the stack
  // for all but unusually long URLs.
  std::array<char, 1024> urlOnStack, frameOnStack;
  std::string urlOnHeap, frameOnHeap;
  const std::string_view url = NarrowLower(request.url, urlOnStack, urlOnHeap);
  if (lists && MatchesBuiltIn(url)) return true;
  if (ultraLightMode && MatchesTelemetry(url)) return true;
  if (!lists) return false;
  const std::shared_ptr<const FilterEngine> engine = Lists();
  if (!engine) return false;
  // The engine lowercases what it compares itself; "$match-case" rules see
  // the URL as written.
  const std::string_view exactUrl = Narrow(request.url, urlOnStack, urlOnHeap);
  const std::string_view frameUrl = Narrow(request.frameUrl, frameOnStack, frameOnHeap);
  return engine->Decide(BlockRequest{exactUrl, frameUrl, request.type}).block;
}

}  // namespace zelm
