// The request decision over the built-in lists, the user's list and the
// ultra-light telemetry rules, also with the real public EasyList and
// EasyPrivacy lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "session_test_support.h"
#include "temp_folder_support.h"
#include "web/ad_blocker.h"
#include "web/builtin_filters.h"
#include "web/filter_list_file.h"
#include "web/filter_lists.h"
#include "web/filter_rule.h"

namespace zelm {
namespace {

// Every built-in line must be read as the rule it stands for: a substring
// between slashes would otherwise be a regular expression (and skipped),
// and the telemetry host a host rule rather than a substring.
TEST(AdBlockLists, BuiltInListsHaveTheirSizeAndForm) {
  std::map<std::string, std::vector<std::uint8_t>> hosts;  // host -> the parties of its rules
  std::map<std::string, ResourceTypeMask> hostTypes;
  std::size_t substrings = 0;
  FilterRule rule;
  for (std::string_view text : {BuiltInFilterList(), UltraLightFilterList()}) {
    while (!text.empty()) {
      const std::string_view line = text.substr(0, text.find('\n'));
      text.remove_prefix(line.size() + 1);
      ASSERT_EQ(ParseFilterLine(line, rule), LineKind::Network) << line;
      EXPECT_TRUE(rule.domains.empty()) << line;
      for (char c : rule.pattern) EXPECT_FALSE(c >= 'A' && c <= 'Z') << line;
      if (rule.hostAnchor) {
        ASSERT_TRUE(rule.pattern.ends_with('^')) << line;
        const std::string host = rule.pattern.substr(0, rule.pattern.size() - 1);
        hosts[host].push_back(rule.party);
        hostTypes[host] |= rule.types;
      } else {
        ++substrings;
        EXPECT_FALSE(rule.leftAnchor || rule.rightAnchor || rule.pattern.find_first_of("*^") != std::string::npos)
            << line;
        EXPECT_TRUE(rule.types == kAllResourceTypes && rule.party == kAnyParty) << line;
      }
    }
  }
  EXPECT_EQ(hosts.size(), 90u);
  std::size_t subdomains = 0;
  for (const auto& [host, parties] : hosts) {
    EXPECT_NE(host.find('.'), std::string::npos) << host;
    if (RegistrableDomain(host) != host) {
      // Blocked on its own site too.
      ++subdomains;
      EXPECT_EQ(parties, (std::vector<std::uint8_t>{kAnyParty})) << host;
      EXPECT_EQ(hostTypes[host], kAllResourceTypes) << host;
    } else {
      // From every other site, and its own pages.
      EXPECT_EQ(parties, (std::vector<std::uint8_t>{kThirdParty, kAnyParty})) << host;
      EXPECT_EQ(hostTypes[host], kAllResourceTypes) << host;
    }
  }
  EXPECT_GE(subdomains, 14u);  // about a fifth are specific subdomains
  EXPECT_EQ(substrings, 7u + 4u);
  EXPECT_TRUE(AdBlocker().enabled);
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
  // Each a request of another site's page.
  for (const DecisionCase& c : cases) {
    AdBlocker blocker;
    blocker.enabled = c.enabled;
    EXPECT_EQ(blocker.ShouldBlock(WebRequestView{c.url, u"https://news.example/", ResourceType::Script}, c.ultraLight),
              c.blocked)
        << c.name;
  }
}

// A registrable domain of the built-in list is blocked as a page and from
// every other site; its own page asking for its own files (which cannot
// load once its pages are blocked) is left to the public lists, as they
// leave it. A subdomain entry is blocked on its own site too.
TEST(AdBlockDecision, BuiltInHostsByWhoAsks) {
  struct Row {
    const char* name;
    std::u16string url, frame;
    ResourceType type;
    bool blocked;
  };
  const Row rows[] = {
      {"a page of the host", u"https://doubleclick.net/", u"https://doubleclick.net/", ResourceType::Document, true},
      {"a page of a subdomain", u"https://ad.doubleclick.net/", u"https://ad.doubleclick.net/", ResourceType::Document,
       true},
      {"a frame of the host in another site's page", u"https://ad.doubleclick.net/f", u"https://news.example/",
       ResourceType::Subdocument, true},
      {"the host's own page asking for its files", u"https://static.doubleclick.net/a.js",
       u"https://www.doubleclick.net/", ResourceType::Script, false},
      {"a subdomain entry on its own site", u"https://analytics.twitter.com/i/adsct", u"https://twitter.com/home",
       ResourceType::Image, true},
      {"that site's own files", u"https://abs.twimg.com/a.js", u"https://twitter.com/home", ResourceType::Script,
       false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(AdBlocker().ShouldBlock(WebRequestView{row.url, row.frame, row.type}, false), row.blocked) << row.name;
  }
}

// The built-in list is one list among the others: an exception in a public
// list or in the user's own list lets through what it blocks, and
// "$important" wins over every exception. Each row is a profile as the
// browser loads it (built-in list, lists.conf's lists, adblock_custom.txt).
TEST(AdBlockDecision, BuiltInBlocksGiveWayToExceptionsOfAnyList) {
  struct Row {
    const char* name;
    const char* publicList;  // "easylist.txt" in the profile
    const char* userList;    // "adblock_custom.txt"
    const char* url;
    const char* frame;
    bool ultraLight;
    bool blocked;
  };
  const Row rows[] = {
      {"built-in host", "", "", "https://cdn.segment.com/analytics.js/v1/k/analytics.min.js", "https://news.example/",
       false, true},
      {"built-in host, user exception", "", "@@||cdn.segment.com^",
       "https://cdn.segment.com/analytics.js/v1/k/analytics.min.js", "https://news.example/", false, false},
      {"built-in host, public list's site fix", "@@||cdn.segment.com/analytics.js/$domain=shop.example", "",
       "https://cdn.segment.com/analytics.js/v1/k/analytics.min.js", "https://shop.example/", false, false},
      {"built-in host, public list's site fix", "@@||googletagmanager.com/gtm.js$domain=shop.example", "",
       "https://www.googletagmanager.com/gtm.js?id=GTM-1", "https://shop.example/", false, false},
      {"the site fix is for its site only", "@@||googletagmanager.com/gtm.js$domain=shop.example", "",
       "https://www.googletagmanager.com/gtm.js?id=GTM-1", "https://news.example/", false, true},
      {"built-in substring, public exception", "@@||cdn.example/adserver/logo.png", "",
       "https://cdn.example/adserver/logo.png", "https://news.example/", false, false},
      {"built-in substring in a query, user exception", "", "@@||search.example^",
       "https://search.example/q?next=/adserver/", "https://search.example/", false, false},
      {"telemetry rule, user exception", "", "@@||play.google.com/log", "https://play.google.com/log?format=json",
       "https://www.youtube.com/", true, false},
      {"important in the public list beats the user's exception", "||cdn.segment.com^$important",
       "@@||cdn.segment.com^", "https://cdn.segment.com/sdk.js", "https://news.example/", false, true},
      {"important in the user's list beats the public exception", "@@||doubleclick.net^",
       "||doubleclick.net^$important", "https://ad.doubleclick.net/x", "https://news.example/", false, true},
      {"a public exception alone unblocks", "@@||doubleclick.net^", "", "https://ad.doubleclick.net/x",
       "https://news.example/", false, false},
  };
  for (const Row& row : rows) {
    test::TempFolder profile;
    std::filesystem::create_directory(profile.File("filters"));
    sessiontest::WriteText(profile.File("filters/lists.conf"), "easylist https://lists.example/easylist.txt\n");
    sessiontest::WriteText(profile.File("filters/easylist.txt"),
                           std::string("[Adblock Plus 2.0]\n") + row.publicList + "\n");
    sessiontest::WriteText(profile.File("adblock_custom.txt"), std::string(row.userList) + "\n");
    AdBlocker blocker;
    blocker.SetLists(LoadFilterLists(profile.Path()).engine);
    const std::string url = row.url, frame = row.frame;
    const std::u16string url16(url.begin(), url.end()), frame16(frame.begin(), frame.end());
    EXPECT_EQ(blocker.ShouldBlock(WebRequestView{url16, frame16, ResourceType::Script}, row.ultraLight), row.blocked)
        << row.name;
  }
}

TEST(AdBlockDecision, RequestHostIsTheRealHost) {
  EXPECT_EQ(RequestHost("https://u:p@host.example:8080/a@b"), "host.example");
  EXPECT_EQ(RequestHost("host.example"), "host.example");
  EXPECT_EQ(RequestHost("https://host.example?q#f"), "host.example");
  EXPECT_EQ(RequestHost("https://"), "");
}

TEST(AdBlockCustomList, HostsPlainHostsAndFilterRulesWorkInTheUserList) {
  AdBlocker blocker;
  const std::size_t rules = blocker.LoadCustomListText(
      "\xEF\xBB\xBF" "bom.example\n"
      "! comment\n# comment\n[Adblock Plus 2.0]\n"
      "example.org##.banner\n"
      "@@||allowed.example^\n"
      "||tracker.example^$third-party\r\n"
      "  PLAIN.Example  \n"
      "0.0.0.0 hosts.example\n"
      "127.0.0.1 second.example # a comment\n"
      "localhost\n"
      "||wikipedia.org/beacon/\n"
      "||twitter.com^*/log.json\n"
      "||imgur.com^$domain=paste.example\n"
      "\n");
  // The comments, the header and element hiding are no network rules; a
  // bare word such as "localhost" is a pattern matched anywhere.
  EXPECT_EQ(rules, 10u);

  struct Row {
    const char* url;
    const char* frame;
    bool blocked;
  };
  const Row rows[] = {
      {"https://cdn.tracker.example/t.js", "https://news.example/", true},
      {"https://tracker.example/", "https://tracker.example/", false},  // third-party only
      {"https://plain.example/", "", true},
      {"https://bom.example/", "", true},
      {"https://hosts.example/ad.js", "", true},
      {"https://second.example/", "", true},
      {"https://allowed.example/", "", false},
      {"https://example.org/", "", false},
      {"https://en.wikipedia.org/beacon/x.gif", "", true},
      {"https://en.wikipedia.org/wiki/Beacon", "", false},
      {"https://api.twitter.com/1/log.json", "", true},
      {"https://twitter.com/home", "", false},
      {"https://i.imgur.com/a.png", "https://paste.example/p/1", true},
      {"https://i.imgur.com/a.png", "https://other.example/", false},
  };
  for (const Row& row : rows) {
    const std::string url = row.url, frame = row.frame;
    const std::u16string url16(url.begin(), url.end()), frame16(frame.begin(), frame.end());
    EXPECT_EQ(blocker.ShouldBlock(WebRequestView{url16, frame16, ResourceType::Script}, false), row.blocked)
        << url << " from " << frame;
  }
  // The built-in hosts stay in force beside the user's list.
  EXPECT_TRUE(blocker.ShouldBlock(WebRequestView{u"https://securepubads.g.doubleclick.net/tag/js/gpt.js",
                                                 u"https://news.example/", ResourceType::Script},
                                  false));
}

// Real public filter lists, trimmed to a few hundred lines each with their
// headers (tests/fixtures/filter_lists); the ad-block benchmark measures
// the whole lists as installed.
TEST(AdBlockCustomList, RealFilterListsGiveSensibleDecisions) {
  const std::string folder = std::string(ZELM_FIXTURE_DIR) + "/filter_lists";
  FilterEngineBuilder builder;
  std::string text;
  ASSERT_TRUE(ReadFilterListFile(folder + "/easylist.txt", FollowLinks::No, text));
  const FilterListCounts easylist = builder.AddList(text);
  ASSERT_TRUE(ReadFilterListFile(folder + "/easyprivacy.txt", FollowLinks::No, text));
  const FilterListCounts easyprivacy = builder.AddList(text);
  // The header's lines are comments; most of the others are network rules
  // in use (the rest are element hiding rules, which the blocker leaves).
  EXPECT_EQ(easylist.lines, 328u);
  EXPECT_EQ(easyprivacy.lines, 329u);
  EXPECT_GT(easylist.rules, 180u);     // of 212 network lines
  EXPECT_GT(easyprivacy.rules, 280u);  // of 306
  // Skipped rules (popups, CSP, redirects, regular expressions) stay a small part.
  EXPECT_LT(easylist.unsupported + easyprivacy.unsupported, (easylist.rules + easyprivacy.rules) / 20);
  AdBlocker blocker;
  blocker.SetLists(builder.Build());

  struct Row {
    const char* url;
    const char* frame;
    ResourceType type;
    bool blocked;
  };
  const Row rows[] = {
      {"https://www.adsterra.com/", "https://news.example/", ResourceType::Script, true},  // ||adsterra.com^$third-party
      {"https://www.facebook.com/tr/?id=1&ev=PageView", "https://shop.example/", ResourceType::Image, true},
      {"https://adservice.google.com.br/ddm/fls/", "https://shop.example/", ResourceType::Image, true},
      {"https://collector.github.com/c", "https://github.com/", ResourceType::Xhr, true},  // EasyPrivacy
      {"https://github.com/", "https://github.com/", ResourceType::Document, false},
      {"https://en.wikipedia.org/wiki/Main_Page", "", ResourceType::Document, false},
      {"https://www.debian.org/", "", ResourceType::Document, false},
      {"https://twitter.com/home", "", ResourceType::Document, false},
      {"https://fonts.googleapis.com/css", "https://news.example/", ResourceType::Stylesheet, false},
      {"https://www.paypal.com/", "", ResourceType::Document, false},
      {"https://docs.python.org/3/", "", ResourceType::Document, false},
  };
  for (const Row& row : rows) {
    const std::string url = row.url, frame = row.frame;
    const std::u16string url16(url.begin(), url.end()), frame16(frame.begin(), frame.end());
    EXPECT_EQ(blocker.ShouldBlock(WebRequestView{url16, frame16, row.type}, false), row.blocked) << url;
  }
}

}  // namespace
}  // namespace zelm
