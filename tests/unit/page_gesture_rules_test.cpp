// What a page may do unasked: downloads beyond its first, and links handed
// to another program, each let through by a recent press or key of the
// user in that page and otherwise asked about once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/external_links.h"
#include "app/page_activation.h"
#include "app/page_downloads.h"
#include "download_test_support.h"

namespace zelm {
namespace {

constexpr SteadyNanos kSecond = 1'000'000'000;
constexpr TabId kTab = 7;

struct DownloadRules {
  SteadyNanos now = 1000 * kSecond;
  PageActivation activation{[this] { return now; }};
  std::vector<std::u16string> started;
  std::vector<std::u16string> asked;  // the origins asked about
  std::vector<std::function<void(bool)>> answers;
  PageDownloads downloads{{.activation = activation,
                           .start = [this](std::unique_ptr<DownloadTransfer> t) { started.push_back(t->Url()); },
                           .ask =
                               [this](TabId, const std::u16string& origin, std::function<void(bool)> answer) {
                                 asked.push_back(origin);
                                 answers.push_back(std::move(answer));
                               },
                           .hasPage = [](TabId) { return true; }}};
  std::u16string page = u"https://files.example/list";

  // What the rule asked the pages for again, in order.
  std::vector<std::u16string> Restarted() const {
    std::vector<std::u16string> urls;
    for (const auto& [url, record] : transfers) urls.insert(urls.end(), record->restarts, url);
    return urls;
  }
  void Download(const std::u16string& url) {
    transfers.emplace_back(url, std::make_shared<downloadtest::TransferRecord>());
    downloads.OnDownload(kTab, page, std::make_unique<downloadtest::FakeTransfer>(url, u"", transfers.back().second));
  }
  std::vector<std::pair<std::u16string, std::shared_ptr<downloadtest::TransferRecord>>> transfers;
};

// Steps: "d<n>" the page starts download n, "i" the user presses in the
// page, "t" six seconds pass, "a"/"r" the last question is answered yes or
// no, "n" the tab goes to another site, "x<n>" the browser retries n (a
// restart), "e" the engine hands over again what the rule restarted.
TEST(PageDownloadsTest, TheFirstAndEachOneRightAfterTheUsersInputGoOnAndTheRestWaitForOneQuestion) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::vector<std::u16string> started;  // in order
    std::size_t questions;
    std::vector<std::u16string> restarted;
  };
  const std::vector<Case> cases = {
      {"a page's first download goes on", {"d1"}, {u"1"}, 0, {}},
      {"the second without a gesture waits for a question, and the third for the same one",
       {"d1", "d2", "d3"},
       {u"1"},
       1,
       {}},
      {"a press just before lets one more through, once", {"d1", "i", "d2", "d3"}, {u"1", u"2"}, 1, {}},
      {"the first download uses the press that started it", {"i", "d1", "d2"}, {u"1"}, 1, {}},
      {"a press older than the activation lets nothing through", {"d1", "i", "t", "d2"}, {u"1"}, 1, {}},
      {"allowed: the waiting ones are asked for again and later ones go on",
       {"d1", "d2", "d3", "a", "e", "d4"},
       {u"1", u"2", u"3", u"4"},
       1,
       {u"2", u"3"}},
      {"refused: the waiting ones never start and later ones drop unasked",
       {"d1", "d2", "d3", "r", "d4"},
       {u"1"},
       1,
       {}},
      {"after a refusal a download right after the user's press still goes on",
       {"d1", "d2", "r", "i", "d3"},
       {u"1", u"3"},
       1,
       {}},
      {"another site in the tab starts afresh", {"d1", "d2", "r", "n", "d3", "d4"}, {u"1", u"3"}, 2, {}},
      {"an answer for the site the tab left decides nothing for the new one",
       {"d1", "d2", "n", "d3", "a", "d4"},
       {u"1", u"3"},
       2,
       {u"2"}},
      {"a restart that came back leaves no pass for a later download of its address",
       {"d1", "d2", "a", "e", "n", "d5", "d2"},
       {u"1", u"2", u"5"},
       2,
       {u"2"}},
      {"a retry from the list goes on even where the page was refused",
       {"d1", "d2", "r", "x1", "d1"},
       {u"1", u"1"},
       1,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DownloadRules rules;
    for (const std::string& step : c.steps) {
      const std::u16string n(step.begin() + 1, step.end());
      switch (step[0]) {
        case 'd': rules.Download(n); break;
        case 'i': rules.activation.OnUserInput(kTab); break;
        case 't': rules.now += 6 * kSecond; break;
        case 'a':
        case 'r': rules.answers.back()(step[0] == 'a'); break;
        case 'n': rules.page = u"https://other.example/"; break;
        case 'x': rules.downloads.ExpectRestart(n); break;
        case 'e':
          for (const std::u16string& url : rules.Restarted()) rules.Download(url);
          break;
      }
    }
    EXPECT_EQ(rules.started, c.started);
    EXPECT_EQ(rules.asked.size(), c.questions);
    EXPECT_EQ(rules.Restarted(), c.restarted);
  }
}

TEST(PageDownloadsTest, TheQuestionNamesThePagesOriginAndAnEndlessRunWaitsOnlyUpToItsLimit) {
  DownloadRules rules;
  rules.Download(u"first");
  for (std::size_t i = 0; i < kMaxWaitingDownloads + 20; ++i) rules.Download(u"more");
  ASSERT_EQ(rules.asked, std::vector<std::u16string>{u"https://files.example"});
  rules.answers.back()(true);
  EXPECT_EQ(rules.Restarted().size(), kMaxWaitingDownloads);
}

struct LinkRules {
  SteadyNanos now = 1000 * kSecond;
  PageActivation activation{[this] { return now; }};
  std::vector<std::u16string> asked, opened;
  std::vector<std::function<void(bool)>> answers;
  ExternalLinks links{
      {.activation = activation,
       .ask =
           [this](TabId, const std::u16string& origin, const std::u16string& url, std::function<void(bool)> answer) {
             asked.push_back(origin + u" " + url);
             answers.push_back(std::move(answer));
           },
       .hasPage = [](TabId) { return true; }}};
  std::u16string page = u"https://mail.example/inbox";

  void Follow(const std::u16string& url) {
    links.OnRequest(kTab, page, {url, [this, url] { opened.push_back(url); }});
  }
};

// Steps as above: "l" the page goes to a link of another program's scheme.
TEST(ExternalLinksTest, EachOfTheUsersPressesRaisesAtMostOneQuestionAndOnlyYesOpensTheLink) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    std::size_t questions;
    std::size_t opened;
  };
  const std::vector<Case> cases = {
      {"a link the user clicked is asked about and opens on yes", {"i", "l", "a"}, 1, 1},
      {"no opens nothing", {"i", "l", "r"}, 1, 0},
      {"one question without a gesture for the site, never a second", {"l", "r", "l", "l"}, 1, 0},
      {"while one waits, more links of the page are refused unasked", {"i", "l", "i", "l", "a"}, 1, 1},
      {"each new press may ask again", {"i", "l", "r", "i", "l", "a"}, 2, 1},
      {"a press older than the activation counts for nothing", {"l", "r", "i", "t", "l"}, 1, 0},
      {"another site in the tab may ask once again", {"l", "r", "n", "l"}, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkRules rules;
    for (const std::string& step : c.steps) {
      switch (step[0]) {
        case 'l': rules.Follow(u"mailto:ana@example.com"); break;
        case 'i': rules.activation.OnUserInput(kTab); break;
        case 't': rules.now += 6 * kSecond; break;
        case 'a':
        case 'r': rules.answers.back()(step[0] == 'a'); break;
        case 'n': rules.page = u"https://other.example/"; break;
      }
    }
    EXPECT_EQ(rules.asked.size(), c.questions);
    EXPECT_EQ(rules.opened.size(), c.opened);
  }
  LinkRules rules;
  rules.activation.OnUserInput(kTab);
  rules.Follow(u"zelm-app+x:open?id=1");
  EXPECT_EQ(rules.asked, std::vector<std::u16string>{u"https://mail.example zelm-app+x:open?id=1"});
}

TEST(ExternalLinksTest, TheSchemeIsTheAddressesOwnOrNone) {
  const std::vector<std::pair<std::u16string, std::u16string>> rows = {
      {u"mailto:ana@example.com", u"mailto"},
      {u"tel:+5511999990000", u"tel"},
      {u"zelm-app+x.1://open", u"zelm-app+x.1"},
      {u":nothing", u""},
      {u"no colon at all", u""},
      {u"two words:x", u""},
      {u"\u201cmailto\u201d:x", u""},
  };
  for (const auto& [url, scheme] : rows) EXPECT_EQ(SchemeOf(url), scheme);
  LinkRules rules;
  rules.activation.OnUserInput(kTab);
  rules.Follow(u"two words:x");
  EXPECT_TRUE(rules.asked.empty()) << "an address without a scheme of its own is never offered";
}

}  // namespace
}  // namespace zelm
