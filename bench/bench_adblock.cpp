// The request decision over a large, realistic URL list, and the time to
// load a real filter list as the user's block list.
//
// URLs: hosts of the real EasyList and EasyPrivacy host rules (often with
// an extra subdomain in front) mixed with ordinary sites, each with a
// realistic path. Decisions are timed in batches of 16 so that every
// sample holds real work, not clock overhead; the counters give the
// median and 99th percentile per decision over all batches.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "base/safe_file.h"
#include "web/ad_blocker.h"
#include "web/filter_list_file.h"

namespace zelm {
namespace {

const std::string kListDir = "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/";
constexpr std::size_t kUrlCount = 400'000;
constexpr std::size_t kBatch = 16;

// Host names of plain "||host^" rules.
std::vector<std::string> FilterListHosts(const std::string& path) {
  std::vector<std::string> hosts;
  std::string text;
  if (!ReadWholeFile(path, text)) return hosts;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line(text.data() + pos, end - pos);
    pos = end + 1;
    if (!line.starts_with("||")) continue;
    line.remove_prefix(2);
    const std::size_t cut = line.find_first_of("^/$*");
    if (cut == std::string_view::npos || line[cut] != '^') continue;
    hosts.emplace_back(line.substr(0, cut));
  }
  return hosts;
}

const std::vector<std::string> kOrdinarySites{
    "www.google.com", "www.youtube.com", "en.wikipedia.org", "upload.wikimedia.org", "github.com",
    "raw.githubusercontent.com", "www.reddit.com", "i.redd.it", "www.amazon.com", "m.media-amazon.com",
    "www.bbc.co.uk", "ichef.bbci.co.uk", "www.nytimes.com", "static01.nyt.com", "stackoverflow.com",
    "cdn.sstatic.net", "www.debian.org", "docs.python.org", "developer.mozilla.org", "www.w3.org",
    "fonts.gstatic.com", "www.gstatic.com", "i.ytimg.com", "yt3.ggpht.com", "news.ycombinator.com",
    "www.theguardian.com", "i.guim.co.uk", "cdn.jsdelivr.net", "unpkg.com", "code.jquery.com",
    "www.microsoft.com", "www.apple.com", "www.mozilla.org", "medium.com", "miro.medium.com",
    "www.imdb.com", "m.media-imdb.com", "www.netflix.com", "open.spotify.com", "www.twitch.tv",
    "static-cdn.jtvnw.net", "duckduckgo.com", "www.ebay.com", "i.ebayimg.com", "www.paypal.com",
    "gitlab.com", "pypi.org", "files.pythonhosted.org", "registry.npmjs.org", "www.npmjs.com"};

const std::vector<std::string> kPaths{
    "/", "/index.html", "/static/js/app.3f2a9c1.js", "/images/logo.png?v=2",
    "/api/v1/items?page=3&sort=new", "/wp-content/uploads/2024/05/photo-1024x768.jpg",
    "/css/main.min.css", "/watch?v=dQw4w9WgXcQ", "/search?q=linux+browser&hl=en",
    "/assets/fonts/inter-var.woff2", "/pixel.gif?u=123&e=view", "/t.js", "/gtag/js?id=G-XXXX",
    "/wiki/Special:Random", "/en-us/docs/Web/API/fetch", "/v2/collect?tid=UA-1&cid=555"};

std::vector<std::u16string> BuildUrls() {
  std::vector<std::string> listed = FilterListHosts(kListDir + "easylist.txt");
  const std::vector<std::string> privacy = FilterListHosts(kListDir + "easyprivacy.txt");
  listed.insert(listed.end(), privacy.begin(), privacy.end());
  if (listed.empty()) listed = {"doubleclick.net", "google-analytics.com"};

  std::mt19937 rng(42);
  const char* prefixes[] = {"", "", "www.", "cdn.", "static.", "ads.", "px."};
  std::vector<std::u16string> urls;
  urls.reserve(kUrlCount);
  for (std::size_t i = 0; i < kUrlCount; ++i) {
    std::string url = "https://";
    if (rng() % 100 < 30) {
      url += prefixes[rng() % std::size(prefixes)];
      url += listed[rng() % listed.size()];
    } else {
      url += kOrdinarySites[rng() % kOrdinarySites.size()];
    }
    url += kPaths[rng() % kPaths.size()];
    urls.emplace_back(url.begin(), url.end());
  }
  return urls;
}

const std::vector<std::u16string>& Urls() {
  static const std::vector<std::u16string> urls = BuildUrls();
  return urls;
}

double Percentile(std::vector<double>& samples, double fraction) {
  const auto at = static_cast<std::ptrdiff_t>(fraction * static_cast<double>(samples.size() - 1));
  std::nth_element(samples.begin(), samples.begin() + at, samples.end());
  return samples[static_cast<std::size_t>(at)];
}

void RunDecisions(benchmark::State& state, const AdBlocker& blocker) {
  const std::vector<std::u16string>& urls = Urls();
  std::vector<double> perDecisionNs;
  perDecisionNs.reserve(urls.size() / kBatch * 4);
  std::size_t blocked = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i + kBatch <= urls.size(); i += kBatch) {
      const auto start = std::chrono::steady_clock::now();
      for (std::size_t j = i; j < i + kBatch; ++j) {
        const bool decision = blocker.ShouldBlock(urls[j], true);
        benchmark::DoNotOptimize(decision);
        blocked += decision ? 1 : 0;
      }
      const auto elapsed = std::chrono::steady_clock::now() - start;
      perDecisionNs.push_back(
          std::chrono::duration<double, std::nano>(elapsed).count() / static_cast<double>(kBatch));
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(urls.size()));
  state.counters["urls"] = static_cast<double>(urls.size());
  state.counters["blocked_share"] =
      static_cast<double>(blocked) / static_cast<double>(state.iterations() * urls.size());
  state.counters["median_ns"] = Percentile(perDecisionNs, 0.5);
  state.counters["p99_ns"] = Percentile(perDecisionNs, 0.99);
  state.counters["max_batch_ns"] = Percentile(perDecisionNs, 1.0);
}

void BM_DecisionBuiltInLists(benchmark::State& state) {
  const AdBlocker blocker;
  RunDecisions(state, blocker);
}

// Both public lists, built as the browser builds them at start-up.
std::shared_ptr<const FilterEngine> LoadBothLists(std::size_t& rules) {
  FilterEngineBuilder builder;
  rules = 0;
  for (const char* name : {"easylist.txt", "easyprivacy.txt"}) {
    LargeText text;  // as the browser reads them
    if (ReadFilterListFile(kListDir + name, FollowLinks::Yes, text)) rules += builder.AddList(text).rules;
  }
  return builder.Build();
}

void BM_DecisionWithFilterListsLoaded(benchmark::State& state) {
  AdBlocker blocker;
  std::size_t rules = 0;
  blocker.SetLists(LoadBothLists(rules));
  state.counters["rules"] = static_cast<double>(rules);
  state.counters["memory_kib"] = static_cast<double>(blocker.Lists()->MemoryBytes()) / 1024.0;
  RunDecisions(state, blocker);
}

void BM_LoadEasyListAndEasyPrivacy(benchmark::State& state) {
  std::size_t rules = 0;
  for (auto _ : state) benchmark::DoNotOptimize(LoadBothLists(rules));
  if (rules == 0) state.SkipWithError("EasyList not found");
  state.counters["rules"] = static_cast<double>(rules);
}

BENCHMARK(BM_DecisionBuiltInLists)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecisionWithFilterListsLoaded)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadEasyListAndEasyPrivacy)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace
}  // namespace zelm

BENCHMARK_MAIN();
