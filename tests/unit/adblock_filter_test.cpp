// The network part of the filter-list syntax: anchors, separators,
// wildcards, options, exceptions and "$important", each row one list, one
// request and the decision it must get.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "web/filter_engine.h"
#include "web/filter_match.h"
#include "web/filter_memory.h"

namespace zelm {
namespace {

struct Row {
  const char* name;
  const char* list;  // lines of a filter list
  const char* url;
  const char* frame;  // the page or frame that made the request
  ResourceType type;
  bool blocked;
  const char* rule;  // the deciding rule as written; "" for none
};

BlockDecision DecideWith(const char* list, const char* url, const char* frame, ResourceType type) {
  FilterEngineBuilder builder;
  builder.AddList(list);
  const auto engine = builder.Build();
  const BlockDecision decision = engine->Decide({url, frame, type});
  // The rule text lives in the engine; copy it before the engine goes.
  static thread_local std::string rule;
  rule = std::string(decision.rule);
  return {decision.block, rule};
}

void Check(const Row& row) {
  const BlockDecision decision = DecideWith(row.list, row.url, row.frame, row.type);
  EXPECT_EQ(decision.block, row.blocked) << row.name;
  EXPECT_EQ(decision.rule, row.rule) << row.name;
}

constexpr ResourceType kScript = ResourceType::Script;
constexpr ResourceType kImage = ResourceType::Image;

TEST(AdBlockFilterSyntax, AnchorsSeparatorsAndWildcards) {
  const Row rows[] = {
      {"host anchor: the host", "||ads.example^", "https://ads.example/x.js", "", kScript, true, "||ads.example^"},
      {"host anchor: a subdomain", "||ads.example^", "https://cdn.ads.example/x", "", kScript, true, "||ads.example^"},
      {"host anchor: not a label boundary", "||ads.example^", "https://badads.example/", "", kScript, false, ""},
      {"host anchor: not in the path", "||ads.example^", "https://site.example/ads.example/", "", kScript, false, ""},
      {"separator: end of URL", "||ads.example^", "https://ads.example", "", kScript, true, "||ads.example^"},
      {"separator: a port", "||ads.example^", "https://ads.example:8443/", "", kScript, true, "||ads.example^"},
      {"separator is not a letter", "||ads.example^", "https://ads.examples.org/", "", kScript, false, ""},
      {"separator is not a dot", "/ad^", "https://s.example/ad.js", "", kScript, false, ""},
      {"host with a path", "||facebook.com/tr/", "https://www.facebook.com/tr/?id=1", "", kImage, true, "||facebook.com/tr/"},
      {"host with another path", "||facebook.com/tr/", "https://www.facebook.com/home", "", kImage, false, ""},
      {"host name cut after a dot", "||adservice.google.", "https://adservice.google.com.br/x", "", kImage, true, "||adservice.google."},
      {"host and wildcard path", "||twitter.com^*/log.json", "https://api.twitter.com/1.1/log.json", "", kScript, true, "||twitter.com^*/log.json"},
      {"generic pattern anywhere", "/generate_204?$image", "https://www.gstatic.com/generate_204?x=1", "", kImage, true, "/generate_204?$image"},
      {"generic pattern in another place", ".gif?", "https://px.example/p.gif?id=3", "", kImage, true, ".gif?"},
      {"generic pattern absent", ".gif?", "https://px.example/p.gif", "", kImage, false, ""},
      {"wildcard in the middle", "/banner/*/img^", "https://s.example/banner/2024/img?x", "", kImage, true, "/banner/*/img^"},
      {"start anchor", "|https://ads.", "https://ads.example/", "", kScript, true, "|https://ads."},
      {"start anchor elsewhere", "|https://ads.", "https://x.example/?u=https://ads.a", "", kScript, false, ""},
      {"end anchor", ".swf|", "https://s.example/movie.swf", "", ResourceType::Object, true, ".swf|"},
      {"end anchor before a query", ".swf|", "https://s.example/movie.swf?x", "", ResourceType::Object, false, ""},
      {"case does not matter", "/AdFrame/*", "https://s.example/adframe/1", "", kScript, true, "/AdFrame/*"},
      {"match-case", "/AdFrame/*$match-case", "https://s.example/adframe/1", "", kScript, false, ""},
      {"match-case, same case", "/AdFrame/*$match-case", "https://s.example/AdFrame/1", "", kScript, true, "/AdFrame/*$match-case"},
      // Slashes at both ends make a regular expression; those are skipped.
      {"regular expression rules are skipped", "/ad[0-9]+\\.js/", "https://s.example/ad1.js", "", kScript, false, ""},
      {"a path between slashes is a regular expression", "/adframe/", "https://s.example/adframe/1", "", kScript, false, ""},
      {"element hiding is not a network rule", "example.org##.ad", "https://example.org/", "", ResourceType::Document, false, ""},
  };
  for (const Row& row : rows) Check(row);
}

TEST(AdBlockFilterSyntax, PartyTypeAndDomainOptions) {
  const Row rows[] = {
      {"third-party from another site", "||cdn.example^$third-party", "https://cdn.example/a.js", "https://news.example/", kScript, true, "||cdn.example^$third-party"},
      {"third-party from its own site", "||cdn.example^$third-party", "https://cdn.example/a.js", "https://www.cdn.example/", kScript, false, ""},
      {"third-party, site visited directly", "||cdn.example^$third-party", "https://cdn.example/", "https://cdn.example/", ResourceType::Document, false, ""},
      {"third-party: country second level", "||shop.co.uk^$third-party", "https://img.shop.co.uk/x", "https://www.shop.co.uk/", kImage, false, ""},
      {"third-party: sibling under a country suffix", "||shop.co.uk^$third-party", "https://shop.co.uk/x", "https://other.co.uk/", kImage, true, "||shop.co.uk^$third-party"},
      {"~third-party is first-party", "/stats.js$~third-party", "https://a.example/stats.js", "https://a.example/", kScript, true, "/stats.js$~third-party"},
      {"~third-party, from elsewhere", "/stats.js$~third-party", "https://a.example/stats.js", "https://b.example/", kScript, false, ""},
      {"first-party alias 1p", "/stats.js$1p", "https://a.example/stats.js", "https://b.example/", kScript, false, ""},
      {"type listed", "||ads.example^$script", "https://ads.example/x", "", kScript, true, "||ads.example^$script"},
      {"type not listed", "||ads.example^$script", "https://ads.example/x", "", kImage, false, ""},
      {"negated type", "||ads.example^$~image", "https://ads.example/x", "", kImage, false, ""},
      {"negated type, other type", "||ads.example^$~image", "https://ads.example/x", "", kScript, true, "||ads.example^$~image"},
      {"subdocument", "||ads.example^$subdocument", "https://ads.example/f", "https://n.example/", ResourceType::Subdocument, true, "||ads.example^$subdocument"},
      {"ping", "||ads.example^$ping", "https://ads.example/p", "https://n.example/", ResourceType::Ping, true, "||ads.example^$ping"},
      {"xmlhttprequest", "||ads.example^$xmlhttprequest", "https://ads.example/p", "", ResourceType::Xhr, true, "||ads.example^$xmlhttprequest"},
      {"domain included", "||img.example^$domain=news.example", "https://img.example/a", "https://www.news.example/", kImage, true, "||img.example^$domain=news.example"},
      {"domain not included", "||img.example^$domain=news.example", "https://img.example/a", "https://blog.example/", kImage, false, ""},
      {"domain excluded", "||an.yandex.ru^$domain=~e.mail.ru", "https://an.yandex.ru/x", "https://e.mail.ru/inbox", kScript, false, ""},
      {"domain not excluded", "||an.yandex.ru^$domain=~e.mail.ru", "https://an.yandex.ru/x", "https://news.example/", kScript, true, "||an.yandex.ru^$domain=~e.mail.ru"},
      {"domain included with a subdomain excluded", "/ad.js$domain=a.example|~m.a.example", "https://x.example/ad.js", "https://m.a.example/", kScript, false, ""},
      {"domain as any suffix", "/ad.js$domain=google.*", "https://x.example/ad.js", "https://www.google.de/", kScript, true, "/ad.js$domain=google.*"},
      {"site-only rule on its site", "|https://$script,domain=bad.example", "https://cdn.other/x.js", "https://bad.example/", kScript, true, "|https://$script,domain=bad.example"},
      {"site-only rule elsewhere", "|https://$script,domain=bad.example", "https://cdn.other/x.js", "https://good.example/", kScript, false, ""},
  };
  for (const Row& row : rows) Check(row);
}

TEST(AdBlockFilterSyntax, ExceptionsAndImportant) {
  const Row rows[] = {
      {"exception lets a blocked request through", "||ads.example^\n@@||ads.example/ok.js",
       "https://ads.example/ok.js", "", kScript, false, "@@||ads.example/ok.js"},
      {"exception for other requests", "||ads.example^\n@@||ads.example/ok.js",
       "https://ads.example/bad.js", "", kScript, true, "||ads.example^"},
      {"exception with a type", "||ads.example^\n@@||ads.example^$image",
       "https://ads.example/p.js", "", kScript, true, "||ads.example^"},
      {"exception for the first party", "||cdn.example^\n@@||cdn.example^$~third-party",
       "https://cdn.example/a.js", "https://cdn.example/", kScript, false, "@@||cdn.example^$~third-party"},
      {"exception on a domain", "/banner.\n@@/banner.$domain=shop.example",
       "https://cdn.example/banner.png", "https://shop.example/", kImage, false, "@@/banner.$domain=shop.example"},
      {"exception with nothing to override", "@@||ads.example^", "https://ads.example/", "", kScript, false, ""},
      {"important beats the exception", "||ads.example^$important\n@@||ads.example^",
       "https://ads.example/x", "", kScript, true, "||ads.example^$important"},
      {"badfilter cancels its rule", "||ads.example^\n||ads.example^$badfilter",
       "https://ads.example/x", "", kScript, false, ""},
  };
  for (const Row& row : rows) Check(row);
}

// An option the blocker cannot honour must drop the whole rule: keeping
// the rest would block the pattern everywhere.
TEST(AdBlockFilterSyntax, SkippedOptionsNeverWidenABlock) {
  const char* const rules[] = {
      "||pop.example^$popup",
      "||pop.example^$csp=script-src 'none'",
      "||pop.example^$redirect=noop.js",
      "||pop.example^$removeparam=utm_source",
      "||pop.example^$third-party,popup",
      "||pop.example^$generichide",
      "||pop.example^$some-future-option",
      "||pop.example^$domain=",
      "||pop.example^$domain=/regex/",
      "||pop.example^$~important",
      "||",
      "*",
  };
  for (const char* rule : rules) {
    for (ResourceType type : {ResourceType::Document, ResourceType::Script, ResourceType::Subdocument}) {
      const BlockDecision decision = DecideWith(rule, "https://pop.example/x", "https://news.example/", type);
      EXPECT_FALSE(decision.block) << rule;
    }
  }
  // A site name no host can have makes the rule unreadable, not global.
  const std::string longSite = "||pop.example^$domain=~" + std::string(300, 'a') + ".example";
  EXPECT_FALSE(DecideWith(longSite.c_str(), "https://pop.example/x", "https://news.example/", kScript).block);

  FilterEngineBuilder builder;
  const FilterListCounts counts = builder.AddList("||pop.example^$popup\n||ok.example^\n! comment\n");
  EXPECT_EQ(counts.lines, 3u);
  EXPECT_EQ(counts.rules, 1u);
  EXPECT_EQ(counts.unsupported, 1u);
}

// Rules too short or broad to be meant (what a broken download or a stray
// word in a list makes of a line) are skipped and counted; short rules a
// site or a type narrows are kept.
TEST(AdBlockFilterSyntax, RulesTooGenericToBeMeantAreSkippedAndCounted) {
  struct Row {
    const char* line;
    LineKind kind;
  };
  const Row rows[] = {
      {"a", LineKind::TooGeneric},
      {"ad", LineKind::TooGeneric},
      {"*", LineKind::TooGeneric},
      {"||x", LineKind::TooGeneric},
      {"|a*", LineKind::TooGeneric},
      {"@@b", LineKind::TooGeneric},
      {"$third-party", LineKind::TooGeneric},
      {"^a^", LineKind::TooGeneric},
      {"ads", LineKind::Network},
      {"||t.co^", LineKind::Network},
      {"$ping,third-party", LineKind::Network},            // EasyPrivacy: every third-party ping
      {"$websocket,domain=x.example", LineKind::Network},  // one site's
      {"a$domain=x.example", LineKind::Network},
      {"@@$generichide,domain=x.example", LineKind::Network},
  };
  FilterRule rule;
  for (const Row& row : rows) EXPECT_EQ(ParseFilterLine(row.line, rule), row.kind) << row.line;
  FilterEngineBuilder builder;
  const FilterListCounts counts = builder.AddList("a\nb\n||ads.example^\n##div\n");
  EXPECT_EQ(counts.rules, 1u);
  EXPECT_EQ(counts.tooGeneric, 3u);
  EXPECT_EQ(counts.cosmetic.tooGeneric, 1u);
  const auto engine = builder.Build();
  EXPECT_FALSE(engine->Decide({"https://news.example/a/b", "", kScript}).block);
}

// The matcher against a plain dynamic-programming one: every place a "*"
// may end is tried there, so any placement the one-pass search misses, or
// a shift-and pass that goes wrong, shows as a difference. The alphabet is
// small and the texts repetitive so that partial matches abound, and long
// enough that the search gives up direct comparing for shift-and.
bool ReferenceMatch(std::string_view pattern, std::string_view text, const PatternPlace& place) {
  const std::size_t n = text.size();
  // at[p][t]: pattern[p..] matches text[t..] (to the end when right-anchored).
  std::vector<std::vector<char>> at(pattern.size() + 1, std::vector<char>(n + 1, 0));
  for (std::size_t t = 0; t <= n; ++t) at[pattern.size()][t] = !place.rightAnchor || t == n;
  for (std::size_t p = pattern.size(); p-- > 0;) {
    for (std::size_t t = n + 1; t-- > 0;) {
      const char c = pattern[p];
      bool ok = false;
      if (c == '*') {
        ok = at[p + 1][t] || (t < n && at[p][t + 1]);
      } else if (c == '^') {
        // A separator, or the end of the text, which it takes up no room of.
        ok = (t < n && IsSeparatorChar(text[t]) && at[p + 1][t + 1]) || (t == n && at[p + 1][t]);
      } else {
        ok = t < n && text[t] == c && at[p + 1][t + 1];
      }
      at[p][t] = ok;
    }
  }
  for (std::size_t start = 0; start <= n; ++start) {
    if (place.leftAnchor && start != 0) continue;
    if (place.hostAnchor &&
        (start < place.hostBegin || start >= place.hostEnd || (start != place.hostBegin && text[start - 1] != '.'))) {
      continue;
    }
    if (at[0][start]) return true;
  }
  return false;
}

TEST(AdBlockFilterMatch, OnePassAgreesWithTryingEveryPlacement) {
  std::mt19937 random(2024);
  const std::string patternChars = "aab/^*";
  const std::string textChars = "aaaab/.";
  int mismatches = 0, matched = 0;
  for (int round = 0; round < 20000 && mismatches < 5; ++round) {
    std::string pattern, text;
    // One round in five: long segments over texts that nearly repeat them,
    // which only the shift-and pass can search in linear time.
    const bool longRound = round % 5 == 0;
    const int patternLength = longRound ? 20 + static_cast<int>(random() % 60) : 1 + static_cast<int>(random() % 9);
    for (int i = 0; i < patternLength; ++i) {
      pattern +=
          longRound ? "aaaaaaa^b*"[random() % (i % 25 == 24 ? 10 : 9)] : patternChars[random() % patternChars.size()];
    }
    const int textLength = static_cast<int>(random() % (longRound ? 600 : 24));
    for (int i = 0; i < textLength; ++i) {
      text += longRound ? "aaaaaaaaaaaaaa/b"[random() % 16] : textChars[random() % textChars.size()];
    }
    PatternPlace place;
    switch (random() % 4) {
      case 0: place.leftAnchor = true; break;
      case 1:
        place.hostAnchor = true;
        place.hostBegin = std::min<std::size_t>(text.size(), random() % 3);
        place.hostEnd = std::min<std::size_t>(text.size(), place.hostBegin + random() % 12);
        break;
      default: break;
    }
    place.rightAnchor = random() % 3 == 0;
    // Open ends hold no wildcard, as the parser leaves them.
    if (!place.leftAnchor && !place.hostAnchor) {
      while (pattern.starts_with('*')) pattern.erase(0, 1);
    }
    if (!place.rightAnchor) {
      while (pattern.ends_with('*')) pattern.pop_back();
    }
    const bool expected = ReferenceMatch(pattern, text, place);
    matched += expected;
    if (MatchPattern(pattern, text, place) != expected) {
      ++mismatches;
      ADD_FAILURE() << "pattern \"" << pattern << "\" text \"" << text << "\" left " << place.leftAnchor << " host "
                    << place.hostAnchor << " [" << place.hostBegin << "," << place.hostEnd << ") right "
                    << place.rightAnchor << ": expected " << expected;
    }
  }
  EXPECT_GT(matched, 500) << "the cases must match often enough to mean something";
}

// Shapes that made the old matcher go back over the URL again and again
// (minutes for one request): each must still decide correctly.
TEST(AdBlockFilterMatch, HostileShapesStillDecideCorrectly) {
  const std::string as(20000, 'a');
  struct Row {
    std::string list;
    std::string url;
    bool blocked;
  };
  const auto repeat = [](std::string_view part, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += part;
    return text;
  };
  const std::string nested = "/" + repeat("a*", 30);
  const Row rows[] = {
      {nested + "b", "https://x.example/" + as, false},
      {nested + "b", "https://x.example/" + as + "b", true},
      {std::string(600, 'a') + "b", "https://x.example/" + as, false},
      {std::string(600, 'a') + "b", "https://x.example/" + as + "b", true},
      {"/" + std::string(600, 'a') + "b", "https://x.example/" + as + "b", false},
      {"/a^a^a^a^a^a^a^a^b", "https://x.example/" + repeat("a/", 5000) + "c", false},
      {"/a^a^a^a^a^a^a^a^b", "https://x.example/" + repeat("a/", 5000) + "a/b", true},
      {"||a.a.a.a.a.a.b^", "https://" + repeat("a.", 2000) + "b/", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecideWith(row.list.c_str(), row.url.c_str(), "", kScript).block, row.blocked)
        << row.list.substr(0, 40) << " on " << row.url.substr(0, 40) << "..." << row.url.substr(row.url.size() - 10);
  }
}

// A site list of thousands is looked up by halving, not by comparing every
// entry: the decision must still find the one site and only it.
TEST(AdBlockFilterSyntax, LongSiteListsAndEntities) {
  std::string include = "||img.example^$domain=", exclude = "||img.example^$domain=";
  for (int i = 0; i < 5000; ++i) {
    include += (i ? "|" : "") + std::string("site") + std::to_string(i) + ".example";
    exclude += (i ? "|~" : "~") + std::string("site") + std::to_string(i) + ".example";
  }
  const std::string includeList = include + "|google.*\n", excludeList = exclude + "\n";
  struct Row {
    const std::string* list;
    const char* frame;
    bool blocked;
  };
  const Row rows[] = {
      {&includeList, "https://www.site4999.example/", true},
      {&includeList, "https://site0.example/", true},
      {&includeList, "https://site5000.example/", false},
      {&includeList, "https://www.google.co.uk/", true},      // the name under a public suffix
      {&includeList, "https://google.evil.example/", false},  // not a public suffix
      {&includeList, "https://mygoogle.com/", false},
      {&excludeList, "https://a.site123.example/", false},
      {&excludeList, "https://news.example/", true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecideWith(row.list->c_str(), "https://img.example/a.png", row.frame, kImage).block, row.blocked)
        << row.frame;
  }
}

TEST(AdBlockFilterSyntax, RequestTypeNames) {
  EXPECT_EQ(ResourceTypeFromName("sub_frame"), ResourceType::Subdocument);
  EXPECT_EQ(ResourceTypeFromName("fetch"), ResourceType::Xhr);
  EXPECT_EQ(ResourceTypeFromName("beacon"), ResourceType::Ping);
  EXPECT_EQ(ResourceTypeFromName("document"), ResourceType::Document);
  EXPECT_EQ(ResourceTypeFromName("texttrack"), ResourceType::Other);
  EXPECT_EQ(ResourceTypeFromName(""), ResourceType::Other);
}

TEST(AdBlockFilterSyntax, RegistrableDomains) {
  EXPECT_EQ(RegistrableDomain("news.bbc.co.uk"), "bbc.co.uk");
  EXPECT_EQ(RegistrableDomain("a.b.example.com"), "example.com");
  EXPECT_EQ(RegistrableDomain("example.com"), "example.com");
  EXPECT_EQ(RegistrableDomain("co.uk"), "co.uk");
  EXPECT_EQ(RegistrableDomain("localhost"), "localhost");
  EXPECT_EQ(RegistrableDomain("192.168.0.1"), "192.168.0.1");
  EXPECT_EQ(RegistrableDomain("[::1]"), "[::1]");
}

// Long URLs leave the stack copy for the heap, and many tokens the token
// table: the decision must not change.
TEST(AdBlockFilterSyntax, LongUrlsAreDecidedLikeShortOnes) {
  std::string url = "https://ads.example/p?";
  for (int i = 0; i < 600; ++i) url += "k" + std::to_string(i) + "=v&";
  url += "end=/banner/";
  const BlockDecision decision = DecideWith("/banner/*\n", url.c_str(), "https://n.example/", kImage);
  EXPECT_TRUE(decision.block);

  // A rule whose only token is in nearly every URL is filed under its
  // site; a frame host too long for the stack still finds it there.
  std::string frame = "https://";
  for (int i = 0; i < 60; ++i) frame += "sub" + std::to_string(i) + ".";
  const std::string onSite = frame + "example.com/", elsewhere = frame + "example.org/";
  const char* list = "/js/*.js$domain=example.com\n";
  EXPECT_TRUE(DecideWith(list, "https://cdn.other/js/a.js", onSite.c_str(), kScript).block);
  EXPECT_FALSE(DecideWith(list, "https://cdn.other/js/a.js", elsewhere.c_str(), kScript).block);
  EXPECT_TRUE(DecideWith(list, "https://cdn.other/js/a.js", "https://www.example.com/", kScript).block);
}

// The arrays of big lists live in 2 MiB mappings: growing through small
// and mapped blocks keeps every element, and the memory counted is the
// whole 2 MiB pages and the small pages of the rest.
TEST(AdBlockFilterMemory, LargeArraysKeepTheirContentsAndCountWholeMappings) {
  EXPECT_EQ(LargeArrayFootprint(1000), 1000u);
  EXPECT_EQ(LargeArrayFootprint(std::size_t{3} << 20), std::size_t{3} << 20);
  EXPECT_EQ(LargeArrayFootprint((std::size_t{3} << 20) + 1), (std::size_t{3} << 20) + 4096);
  EXPECT_EQ(LargeArrayFootprint(std::size_t{4} << 20), std::size_t{4} << 20);
  LargeArray<std::uint32_t> numbers;
  for (std::uint32_t i = 0; i < 1'500'000; ++i) numbers.push_back(i * 7);
  std::size_t wrong = 0;
  for (std::uint32_t i = 0; i < numbers.size(); ++i) wrong += numbers[i] != i * 7;
  EXPECT_EQ(wrong, 0u);
  LargeText text(std::size_t{5} << 20, 'x');
  text += "end";
  EXPECT_EQ(text.size(), (std::size_t{5} << 20) + 3);
  EXPECT_TRUE(std::string_view(text).ends_with("xxend"));
}

}  // namespace
}  // namespace zelm
