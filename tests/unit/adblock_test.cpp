// The request decision over the built-in lists, the user's list and the
// ultra-light telemetry rules, and the reduction of filter-list lines to
// host names, also on the real public EasyList and EasyPrivacy lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "web/ad_blocker.h"

namespace zelm {
namespace {

TEST(AdBlockLists, BuiltInListsHaveTheirSizeAndForm) {
  const AdBlocker blocker;
  EXPECT_EQ(blocker.domains.size(), 90u);
  std::size_t subdomains = 0;
  for (const std::string& host : blocker.domains) {
    EXPECT_NE(host.find('.'), std::string::npos) << host;
    for (char c : host) EXPECT_FALSE(c >= 'A' && c <= 'Z') << host;
    if (std::count(host.begin(), host.end(), '.') >= 2) ++subdomains;
  }
  EXPECT_GE(subdomains, 14u);  // about a fifth are specific subdomains
  EXPECT_EQ(blocker.pathPatterns,
            (std::vector<std::string>{"/pagead/", "/ads/ga-audiences", "/ptracking", "/api/stats/ads",
                                      "/adserver/", "/banner_ads/", "/doubleclick/"}));
  EXPECT_TRUE(blocker.enabled);
}

struct DecisionCase {
  const char* name;
  std::u16string url;
  bool enabled;
  bool ultraLight;
  bool blocked;
};

TEST(AdBlockDecision, HostsPathsAndTelemetry) {
  const DecisionCase cases[] = {
      {"exact host", u"https://doubleclick.net/x.js", true, false, true},
      {"parent domain", u"https://securepubads.g.doubleclick.net/tag/js/gpt.js", true, false, true},
      {"look-alike prefix", u"https://notdoubleclick.net/", true, false, false},
      {"blocked name as a label of another site", u"https://doubleclick.net.example.org/", true, false, false},
      {"upper case, port, parent", u"HTTPS://STATS.G.DOUBLECLICK.NET:8443/x", true, false, true},
      {"user name", u"https://user@doubleclick.net/", true, false, true},
      {"user name and password", u"https://user:pass@doubleclick.net/", true, false, true},
      {"blocked name as user name", u"https://doubleclick.net@example.org/", true, false, false},
      {"blocked name as password", u"https://u:doubleclick.net@example.org/", true, false, false},
      {"trailing dot", u"https://doubleclick.net./", true, false, false},
      {"no scheme", u"doubleclick.net/ad", true, false, true},
      {"blocked host only in the query", u"https://example.org/?u=https://doubleclick.net/", true, false, false},
      {"non-ASCII in the host", u"https://d\u00f3ubleclick.net/", true, false, false},
      {"subdomain entry", u"https://px.ads.linkedin.com/collect", true, false, true},
      {"below a subdomain entry", u"https://a.px.ads.linkedin.com/", true, false, true},
      {"parent of a subdomain entry", u"https://www.linkedin.com/feed/", true, false, false},
      {"path pattern", u"https://example.org/pagead/conversion.js", true, false, true},
      {"path pattern in upper case", u"https://cdn.example.org/ADSERVER/x", true, false, true},
      {"path pattern in the query", u"https://example.org/p?r=/doubleclick/", true, false, true},
      {"near miss of a path pattern", u"https://example.org/pageads/", true, false, false},
      {"ordinary page", u"https://en.wikipedia.org/wiki/Main_Page", true, false, false},
      {"empty", u"", true, true, false},
      {"disabled", u"https://doubleclick.net/x.js", false, false, false},
      {"telemetry: stats", u"https://www.youtube.com/api/stats/qoe?x=1", false, true, true},
      {"telemetry: log event", u"https://www.YouTube.com/youtubei/v1/log_event?alt=json", false, true, true},
      {"telemetry: app store log", u"https://play.google.com/log?format=json", false, true, true},
      {"telemetry: API host", u"https://jnn-pa.googleapis.com/$rpc/x", false, true, true},
      {"telemetry needs ultra-light", u"https://www.youtube.com/api/stats/qoe", true, false, false},
      {"only telemetry while disabled", u"https://doubleclick.net/x.js", false, true, false},
      {"video page itself", u"https://www.youtube.com/watch?v=dQw4w9WgXcQ", true, true, false},
  };
  for (const DecisionCase& c : cases) {
    AdBlocker blocker;
    blocker.enabled = c.enabled;
    EXPECT_EQ(blocker.ShouldBlock(c.url, c.ultraLight), c.blocked) << c.name;
  }
}

TEST(AdBlockDecision, RequestHostIsTheRealHost) {
  EXPECT_EQ(RequestHost("https://u:p@host.example:8080/a@b"), "host.example");
  EXPECT_EQ(RequestHost("host.example"), "host.example");
  EXPECT_EQ(RequestHost("https://host.example?q#f"), "host.example");
  EXPECT_EQ(RequestHost("https://"), "");
}

TEST(AdBlockCustomList, LinesReduceToHostNames) {
  AdBlocker blocker;
  const std::size_t added = blocker.LoadCustomListText(
      "\xEF\xBB\xBF" "bom.example\n"
      "! comment\n# comment\n[Adblock Plus 2.0]\n"
      "example.org##.banner\n"
      "@@||allowed.example^\n"
      "||tracker.example^$third-party\r\n"
      "  PLAIN.Example  \n"
      "0.0.0.0 hosts.example\n"
      "localhost\n"
      "||wikipedia.org/beacon/\n"
      "||twitter.com^*/log.json\n"
      "||imgur.com^$domain=paste.example\n"
      "slash.example/\n"
      "||doubleclick.net^\n"
      "||tracker.example^\n"
      "\n");
  // bom, tracker, plain, the hosts-file line and slash are new; the rest is
  // skipped or already known.
  EXPECT_EQ(added, 5u);

  struct Row {
    const char* url;
    bool blocked;
  };
  const Row rows[] = {
      {"https://cdn.tracker.example/t.js", true},
      {"https://plain.example/", true},
      {"https://slash.example/x", true},
      {"https://bom.example/", false},          // the byte-order mark stays in the entry
      {"https://hosts.example/", false},        // stored whole, never a host
      {"https://allowed.example/", false},
      {"https://example.org/", false},
      {"https://en.wikipedia.org/wiki/Beacon", false},  // path rules block no whole site
      {"https://twitter.com/home", false},
      {"https://i.imgur.com/a.png", false},  // nor do rules for the pages of some sites
  };
  for (const Row& row : rows) {
    const std::string url = row.url;
    EXPECT_EQ(blocker.ShouldBlock(std::u16string(url.begin(), url.end()), false), row.blocked) << url;
  }
  EXPECT_TRUE(blocker.domains.contains("0.0.0.0 hosts.example"));
  EXPECT_EQ(blocker.pathPatterns.size(), 7u);
}

TEST(AdBlockCustomList, SingleRulesAndUnreadableFiles) {
  AdBlocker blocker;
  EXPECT_TRUE(blocker.AddCustomRule("  ||Ads.Example^$script "));
  EXPECT_FALSE(blocker.AddCustomRule("ads.example"));  // already there
  EXPECT_FALSE(blocker.AddCustomRule("||^"));
  EXPECT_FALSE(blocker.AddCustomRule("nodot"));
  EXPECT_EQ(blocker.LoadCustomList("/nonexistent/adblock_custom.txt"), 0u);
  EXPECT_EQ(blocker.LoadCustomList("/"), 0u);  // a folder
  EXPECT_EQ(blocker.domains.size(), 91u);
}

// Real public filter lists, as shipped with the uBlock Origin package.
constexpr const char* kEasyListDir = "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/";

TEST(AdBlockCustomList, RealFilterListsGiveSensibleDecisions) {
  const std::string easylist = std::string(kEasyListDir) + "easylist.txt";
  const std::string easyprivacy = std::string(kEasyListDir) + "easyprivacy.txt";
  if (!std::filesystem::exists(easylist) || !std::filesystem::exists(easyprivacy)) {
    GTEST_SKIP() << "EasyList not installed (package webext-ublock-origin-chromium)";
  }
  AdBlocker blocker;
  const std::size_t fromEasyList = blocker.LoadCustomList(easylist);
  const std::size_t fromEasyPrivacy = blocker.LoadCustomList(easyprivacy);
  EXPECT_GT(fromEasyList, 20000u);
  EXPECT_GT(fromEasyPrivacy, 20000u);

  struct Row {
    const char* url;
    bool blocked;
  };
  const Row rows[] = {
      {"https://www.adsterra.com/", true},           // ||adsterra.com^$third-party
      {"https://cdn.propellerads.tech/p.js", true},  // ||propellerads.tech^
      {"https://collector.github.com/c", true},      // EasyPrivacy
      {"https://github.com/", false},
      {"https://raw.githubusercontent.com/u/r/main/README.md", false},
      {"https://en.wikipedia.org/wiki/Main_Page", false},
      {"https://www.debian.org/", false},
      {"https://www.example.com/", false},
      {"https://twitter.com/home", false},            // ||twitter.com^*/log.json
      {"https://i.imgur.com/x.png", false},           // ||imgur.com^$domain=...
      {"https://fonts.googleapis.com/css", false},    // ||googleapis.com^*/gen_204?
      {"https://www.paypal.com/", false},             // ||paypal.com^*/pixel.gif
      {"https://docs.python.org/3/", false},
  };
  for (const Row& row : rows) {
    const std::string url = row.url;
    EXPECT_EQ(blocker.ShouldBlock(std::u16string(url.begin(), url.end()), false), row.blocked) << url;
  }
}

}  // namespace
}  // namespace zelm
