// Element hiding: which lines are hiding rules, which selectors a frame
// gets for its host, its classes, ids and links, and how exceptions and
// "$generichide" take them back; and the questions frames ask.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "web/cosmetic_query.h"
#include "web/filter_cosmetic.h"
#include "web/filter_engine.h"

namespace zelm {
namespace {

TEST(AdBlockCosmetic, LinesAreSortedIntoRulesExtensionsAndNoise) {
  struct Row {
    const char* line;
    CosmeticLineKind kind;
    const char* selector;
  };
  const Row rows[] = {
      {"##.ad-banner", CosmeticLineKind::Hide, ".ad-banner"},
      {"  news.example,Shop.Example##  #top > .ad  ", CosmeticLineKind::Hide, "#top > .ad"},
      {"~news.example##.ad", CosmeticLineKind::Hide, ".ad"},
      {"amazon.*##.sponsored", CosmeticLineKind::Hide, ".sponsored"},
      {"news.example#@#.ad-banner", CosmeticLineKind::Unhide, ".ad-banner"},
      {"#@#.ad", CosmeticLineKind::Unhide, ".ad"},
      {"news.example##div:has(> .ad)", CosmeticLineKind::Hide, "div:has(> .ad)"},  // plain CSS
      {"news.example#?#.ad:has-text(Sponsored)", CosmeticLineKind::Extended, ""},
      {"news.example#$#body { overflow: auto }", CosmeticLineKind::Extended, ""},
      {"news.example#%#window.x = 1", CosmeticLineKind::Extended, ""},
      {"news.example##+js(set-constant, x, 1)", CosmeticLineKind::Extended, ""},
      {"news.example##^script:has-text(ad)", CosmeticLineKind::Extended, ""},
      {"news.example##.ad:-abp-contains(x)", CosmeticLineKind::Extended, ""},
      {"news.example##.ad:upward(2)", CosmeticLineKind::Extended, ""},
      {"news.example##.ad:style(color: red)", CosmeticLineKind::Extended, ""},
      {"news.example>>##.ad", CosmeticLineKind::Extended, ""},
      {"##div", CosmeticLineKind::TooGeneric, ""},
      {"##*", CosmeticLineKind::TooGeneric, ""},
      {"~news.example##BODY", CosmeticLineKind::TooGeneric, ""},
      {"news.example##div", CosmeticLineKind::Hide, "div"},
      {"##amp-ad", CosmeticLineKind::Hide, "amp-ad"},
      {"##", CosmeticLineKind::Invalid, ""},
      {"##a{background:url(https://x.example/)}", CosmeticLineKind::Invalid, ""},
      {"##.ad}body{display:none", CosmeticLineKind::Invalid, ""},
      {"news.example,,shop.example##.ad", CosmeticLineKind::Invalid, ""},
      {"news example##.ad", CosmeticLineKind::Invalid, ""},
  };
  CosmeticRule rule;
  for (const Row& row : rows) {
    EXPECT_EQ(ParseCosmeticLine(row.line, rule), row.kind) << row.line;
    if (row.kind == CosmeticLineKind::Hide || row.kind == CosmeticLineKind::Unhide) {
      EXPECT_EQ(rule.selector, row.selector) << row.line;
    }
  }
  ASSERT_EQ(ParseCosmeticLine("news.example,~m.news.example,amazon.*##.x", rule), CosmeticLineKind::Hide);
  ASSERT_EQ(rule.sites.size(), 3u);
  EXPECT_EQ(rule.sites[1].name, "m.news.example");
  EXPECT_TRUE(rule.sites[1].exclude);
  EXPECT_EQ(rule.sites[2].name, "amazon");
  EXPECT_TRUE(rule.sites[2].entity);
}

TEST(AdBlockCosmetic, GenericSelectorsAreKeyedAsFramesReportThem) {
  struct Row {
    const char* selector;
    CosmeticKeyKind kind;
    const char* key;
  };
  const Row rows[] = {
      {".ad-banner", CosmeticKeyKind::Class, "ad-banner"},
      {"#top_ad", CosmeticKeyKind::Id, "top_ad"},
      {".ad-box > span", CosmeticKeyKind::Class, "ad-box"},
      {".ad.wide", CosmeticKeyKind::Class, "ad"},
      {"#ad[data-x]", CosmeticKeyKind::Id, "ad"},
      {".ad:not(.real)", CosmeticKeyKind::Class, "ad"},
      {".ad span", CosmeticKeyKind::None, ""},  // a descendant of any kind: sent to every frame
      {".ad, .other", CosmeticKeyKind::None, ""},
      {"a[href^=\"https://ads.example/click?\"]", CosmeticKeyKind::Href, "example"},
      {"[href*=\"/go/sponsor/track/\"]", CosmeticKeyKind::Href, "sponsor"},  // not the ends: they may be cut
      {"a[href=\"https://x.example/go\"]", CosmeticKeyKind::Href, "example"},
      {"a[href*=\"ad\"]", CosmeticKeyKind::Href, ""},  // no whole token: any frame with a link
      {"[data-ad-slot]", CosmeticKeyKind::None, ""},
      {"ins.adsbygoogle", CosmeticKeyKind::None, ""},
  };
  for (const Row& row : rows) {
    const CosmeticKey key = GenericSelectorKey(row.selector);
    EXPECT_EQ(key.kind, row.kind) << row.selector;
    EXPECT_EQ(key.text, row.key) << row.selector;
  }
}

struct Frame {
  const char* url;
  std::vector<std::string_view> classes = {}, ids = {}, hrefTokens = {};
  bool hostRules = true;
};

std::vector<std::string> Selectors(const FilterEngine& engine, const Frame& frame) {
  const CosmeticAnswer answer =
      engine.Cosmetics({frame.url, frame.hostRules, frame.classes, frame.ids, frame.hrefTokens});
  std::vector<std::string> selectors(answer.selectors.begin(), answer.selectors.end());
  std::sort(selectors.begin(), selectors.end());
  return selectors;
}

using Strings = std::vector<std::string>;

// One list, many frames: what each is sent is what its host's rules and
// its own classes, ids and links call for, and nothing a rule for another
// site or an exception takes away.
TEST(AdBlockCosmetic, EachFrameGetsWhatItsHostAndItsElementsCallFor) {
  FilterEngineBuilder builder;
  builder.AddList(
      "##.ad-banner\n"
      "###top-ad\n"
      "##.ad-box > span\n"
      "##[data-ad-slot]\n"
      "##a[href^=\"https://clicks.example/track\"]\n"
      "##a[href*=\".cfm?go=\"]\n"
      "~quiet.example##[data-promo]\n"
      "news.example##.sponsored\n"
      "news.example,~m.news.example##.wide-ad\n"
      "amazon.*##.sp-card\n"
      "news.example#@#.ad-banner\n"
      "shop.example#@#[data-ad-slot]\n"
      "#@#.nothing-anywhere\n"
      "##.nothing-anywhere\n"
      "other.example##.sponsored\n"
      "@@||forum.example^$generichide\n"
      "@@||app.example^$elemhide\n"
      "@@||docs.example^$specifichide\n"
      "docs.example##.doc-ad\n"
      "forum.example##.forum-ad\n");
  const auto engine = builder.Build();
  struct Row {
    const char* name;
    Frame frame;
    Strings selectors;
  };
  const Row rows[] = {
      {"a site without rules: the unkeyed generic rules",
       {"https://blog.example/"},
       {"[data-promo]", "[data-ad-slot]"}},
      {"its classes and ids call for keyed rules",
       {"https://blog.example/", {"ad-banner", "ad-box", "content"}, {"top-ad", "main"}},
       {"#top-ad", ".ad-banner", ".ad-box > span", "[data-promo]", "[data-ad-slot]"}},
      {"a class differing in case is another class",
       {"https://blog.example/", {"AD-BANNER"}},
       {"[data-promo]", "[data-ad-slot]"}},
      {"a later question asks for keys only", {"https://blog.example/", {"ad-banner"}, {}, {}, false}, {".ad-banner"}},
      {"a link's token",
       {"https://blog.example/", {}, {}, {"https", "clicks", "example", "track", "id", "1"}, false},
       {"a[href*=\".cfm?go=\"]", "a[href^=\"https://clicks.example/track\"]"}},
      {"the site's own rules, and its exception",
       {"https://www.news.example/a", {"ad-banner"}},
       {"[data-promo]", ".sponsored", ".wide-ad", "[data-ad-slot]"}},
      {"a subdomain the rule excludes", {"https://m.news.example/"}, {"[data-promo]", ".sponsored", "[data-ad-slot]"}},
      {"an exception for a generic rule", {"https://shop.example/"}, {"[data-promo]"}},
      {"a generic rule excluding a site", {"https://quiet.example/"}, {"[data-ad-slot]"}},
      {"an entity under a country suffix",
       {"https://www.amazon.co.uk/"},
       {"[data-promo]", ".sp-card", "[data-ad-slot]"}},
      {"an entity is not any label", {"https://amazon.evil.example/"}, {"[data-promo]", "[data-ad-slot]"}},
      {"an exception for every site",
       {"https://blog.example/", {"nothing-anywhere"}},
       {"[data-promo]", "[data-ad-slot]"}},
      {"$generichide keeps the site's own rules",
       {"https://forum.example/t/1", {"ad-banner"}, {"top-ad"}},
       {".forum-ad"}},
      {"$elemhide takes every rule", {"https://app.example/", {"ad-banner"}}, {}},
      {"$specifichide takes the site's own rules",
       {"https://docs.example/", {"ad-banner"}},
       {".ad-banner", "[data-promo]", "[data-ad-slot]"}},
      {"a frame without a host", {"about:blank", {"ad-banner"}}, {".ad-banner", "[data-promo]", "[data-ad-slot]"}},
  };
  for (const Row& row : rows) {
    Strings expected = row.selectors;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Selectors(*engine, row.frame), expected) << row.name;
  }
  EXPECT_FALSE(engine->Cosmetics({"https://forum.example/", true, {}, {}, {}}).genericRules);
  EXPECT_TRUE(engine->Cosmetics({"https://docs.example/", true, {}, {}, {}}).genericRules);
}

// The same selector named by two rules, and rules that name many sites,
// go to a frame once.
TEST(AdBlockCosmetic, SelectorsGoOnceAndLongSiteListsAreFound) {
  std::string many;
  for (int i = 0; i < 3000; ++i) many += (i ? "," : "") + std::string("s") + std::to_string(i) + ".example";
  FilterEngineBuilder builder;
  builder.AddList("##.ad\n" + many + "##.ad\n" + many + ",news.example##.x\n" + "news.example##.x\n");
  const auto engine = builder.Build();
  EXPECT_EQ(Selectors(*engine, {"https://news.example/", {"ad"}}), (Strings{".ad", ".x"}));
  EXPECT_EQ(Selectors(*engine, {"https://www.s2999.example/", {"ad"}}), (Strings{".ad", ".x"}));
  EXPECT_EQ(Selectors(*engine, {"https://www.s3000.example/", {"ad"}}), (Strings{".ad"}));
}

TEST(AdBlockCosmeticQuestion, OnlyWellFormedQuestionsWithTheTokenAreRead) {
  const std::u16string token = u"00112233445566778899aabbccddeeff";
  const std::u16string ask = u"zelm-cosmetic:" + token + u"?";
  const std::optional<CosmeticQuestion> full = ParseCosmeticQuestion(
      ask + u"f=0&u=https%3A%2F%2Fa.example%2F%3Fq%3D1&c=ad-banner+caf%C3%A9&i=top&h=https+ads", token);
  ASSERT_TRUE(full.has_value());
  EXPECT_FALSE(full->first);
  EXPECT_EQ(full->frameUrl, "https://a.example/?q=1");
  EXPECT_EQ(full->classes, (std::vector<std::string>{"ad-banner", "caf\xC3\xA9"}));
  EXPECT_EQ(full->ids, (std::vector<std::string>{"top"}));
  EXPECT_EQ(full->hrefTokens, (std::vector<std::string>{"https", "ads"}));
  const std::optional<CosmeticQuestion> first = ParseCosmeticQuestion(ask + u"u=https%3A%2F%2Fa.example%2F&f=1", token);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->first);
  EXPECT_TRUE(first->classes.empty());

  const std::u16string longItem = u"c=" + std::u16string(kMaxCosmeticItem + 1, u'a');
  const std::u16string refused[] = {
      u"zelm-cosmetic:" + token + u"f=1&u=x",                     // no "?"
      u"zelm-cosmetic:ffffffffffffffffffffffffffffffff?f=1&u=x",  // another token
      u"zelm-cosmetic:?f=1&u=x",
      u"https://a.example/?f=1&u=x",
      ask,
      ask + u"f=1",  // which frame asks
      ask + u"u=x",  // whether first
      ask + u"f=2&u=x",
      ask + u"f=1&u=x&u=y",  // repeated
      ask + u"f=1&u=x&z=1",  // unknown
      ask + u"f=1&u=%4",     // cut escape
      ask + u"f=1&u=%zz",
      ask + u"f=1&u=a b",       // not encoded
      ask + u"f=1&u=x&c=a++b",  // empty item
      ask + u"f=1&u=x&c=" + std::u16string(1, u'\u00e9'),
      ask + u"f=1&u=x&" + longItem,
      ask + u"f=1&u=" + std::u16string(kMaxCosmeticQuestion, u'a'),
  };
  for (const std::u16string& url : refused) {
    EXPECT_FALSE(ParseCosmeticQuestion(url, token).has_value())
        << std::string(url.begin(), url.begin() + std::min<std::size_t>(url.size(), 80));
  }
  EXPECT_FALSE(ParseCosmeticQuestion(ask + u"f=1&u=x", u"").has_value()) << "no token, no answer";
  const std::u16string a = NewCosmeticToken(), b = NewCosmeticToken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace zelm
