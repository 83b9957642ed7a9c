// What every engine behind web/engine.h must do for the host: one set of
// typed tests, run on the fake engine in unit_tests and on the Qt adapter
// in qt_tests, so the fake never promises what the adapter lacks.
//
// An engine under test is a type with:
//   std::unique_ptr<WebPage> NewPage();        // a hidden page, made and handed over
//   std::u16string Url(std::string_view path); // the address of a page of kContractSite
//   std::u16string Origin();                   // the site's origin
//   bool WaitFor(const std::function<bool()>& done);  // runs the engine until `done`
//   void Settle();                             // lets events still on their way arrive
//   bool Fetched(std::string_view path);       // the site was asked for `path`
//   void PressIn(WebPage& page);               // a real click and key in the shown page
// WaitFor's deadline is generous: it is for events that never come.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "web/engine.h"

namespace zelm::contract {

// The pages every engine under test serves: a title each, and the images a
// page asks for.
struct SitePage {
  std::string_view path;
  std::u16string_view title;
  std::vector<std::string_view> images;
};
inline const std::vector<SitePage> kContractSite = {
    {"/one.html", u"one", {}},
    {"/two.html", u"two", {"/ad.png"}},
    {"/blocked.html", u"blocked", {}},
};

inline std::u16string PostScript(std::u16string_view text) {
  return u"window.chrome.webview.postMessage(\"" + std::u16string(text) + u"\");";
}
inline std::u16string TitleScript(std::u16string_view text) {
  return u"document.title = \"" + std::u16string(text) + u"\";";
}

// Everything a page reported, in order: "url <u>", "title <t>",
// "finished ok|failed", "message <m>", "progress <0|1> <percent>", "input".
struct EventLog {
  std::vector<std::u16string> lines;
  std::vector<WebRequest> requests;
  // Requests whose URL ends with one of these are blocked.
  std::vector<std::u16string> blockedSuffixes;

  PageEvents Events() {
    PageEvents events;
    events.urlChanged = [this](const std::u16string& url) { lines.push_back(u"url " + url); };
    events.titleChanged = [this](const std::u16string& title) { lines.push_back(u"title " + title); };
    events.loadFinished = [this](bool ok) { lines.push_back(ok ? u"finished ok" : u"finished failed"); };
    events.messageReceived = [this](const WebMessage& message) {
      lines.push_back(u"message " + message.text.value_or(u"(not text)"));
    };
    events.loadProgress = [this](bool loading, std::int32_t percent) {
      lines.push_back(u"progress " + std::u16string(loading ? u"1" : u"0") + (percent == 100 ? u" 100" : u" partial"));
    };
    events.userInput = [this] { lines.push_back(u"input"); };
    events.requestStarted = [this](WebRequest& request) {
      for (const std::u16string& suffix : blockedSuffixes) {
        if (request.url.ends_with(suffix)) request.block = true;
      }
      requests.push_back(request);
    };
    return events;
  }
  std::size_t Count(std::u16string_view line) const {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  std::size_t Finished() const { return Count(u"finished ok") + Count(u"finished failed"); }
  // Where `line` first appears; lines.size() when it never did.
  std::size_t IndexOf(std::u16string_view line) const {
    return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
  }
  std::vector<std::u16string> Messages() const {
    std::vector<std::u16string> out;
    for (const std::u16string& line : lines) {
      if (line.starts_with(u"message ")) out.push_back(line.substr(8));
    }
    return out;
  }
  const WebRequest* RequestFor(const std::u16string& url) const {
    const auto it = std::find_if(requests.begin(), requests.end(), [&](const WebRequest& r) { return r.url == url; });
    return it == requests.end() ? nullptr : &*it;
  }
};

template <typename Engine>
class WebPageContract : public ::testing::Test {
 protected:
  // A new page with `log` receiving its events.
  std::unique_ptr<WebPage> Open(EventLog& log) {
    std::unique_ptr<WebPage> page = engine.NewPage();
    if (page) page->SetEvents(log.Events());
    return page;
  }
  // A new page on screen, as a shown tab is.
  std::unique_ptr<WebPage> OpenShown(EventLog& log) {
    std::unique_ptr<WebPage> page = Open(log);
    if (!page) return page;
    page->SetBounds({0, 0, 400, 300});
    page->SetVisible(true);
    return page;
  }
  // Navigates and waits until the load ended; whether it succeeded.
  bool Load(WebPage& page, EventLog& log, std::string_view path) {
    const std::size_t before = log.Finished();
    page.Navigate(engine.Url(path));
    EXPECT_TRUE(engine.WaitFor([&] { return log.Finished() > before; })) << "no end of load for " << path;
    const auto last = std::find_if(log.lines.rbegin(), log.lines.rend(),
                                   [](const std::u16string& line) { return line.starts_with(u"finished "); });
    return last != log.lines.rend() && *last == u"finished ok";
  }

  Engine engine;
};

TYPED_TEST_SUITE_P(WebPageContract);

TYPED_TEST_P(WebPageContract, ANavigationReportsItsAddressAndTitleBeforeItsEnd) {
  EventLog log;
  auto page = this->Open(log);
  ASSERT_NE(page, nullptr);
  const std::u16string one = this->engine.Url("/one.html");
  page->Navigate(one);
  EXPECT_TRUE(log.lines.empty()) << "an event came from inside Navigate";
  ASSERT_TRUE(this->engine.WaitFor([&] { return log.Count(u"finished ok") == 1 && log.Count(u"title one") == 1; }));

  const std::size_t finished = log.IndexOf(u"finished ok");
  EXPECT_LT(log.IndexOf(u"url " + one), finished);
  EXPECT_LT(log.IndexOf(u"progress 1 partial"), finished) << "the load was not reported as started";
  this->engine.Settle();
  EXPECT_EQ(log.Count(u"finished ok"), 1u) << "one end per navigation";
  EXPECT_EQ(log.Count(u"progress 0 100"), 1u) << "the loading line ends once, at 100";
  EXPECT_EQ(page->Url(), one);
  EXPECT_EQ(page->Title(), u"one");
}

TYPED_TEST_P(WebPageContract, BackAndForwardFollowTheHistory) {
  EventLog log;
  auto page = this->Open(log);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(this->Load(*page, log, "/one.html"));
  EXPECT_FALSE(page->CanGoBack());
  ASSERT_TRUE(this->Load(*page, log, "/two.html"));
  EXPECT_TRUE(page->CanGoBack());
  EXPECT_FALSE(page->CanGoForward());

  page->GoBack();
  ASSERT_TRUE(
      this->engine.WaitFor([&] { return page->Url() == this->engine.Url("/one.html") && page->CanGoForward(); }));
  EXPECT_FALSE(page->CanGoBack());
  page->GoForward();
  ASSERT_TRUE(this->engine.WaitFor([&] { return page->Url() == this->engine.Url("/two.html"); }));
  EXPECT_TRUE(this->engine.WaitFor([&] { return page->CanGoBack() && !page->CanGoForward(); }));
}

TYPED_TEST_P(WebPageContract, DocumentScriptsRunInEveryNewDocumentAndOnlyTheIsolatedWorldPosts) {
  EventLog log;
  auto page = this->Open(log);
  ASSERT_NE(page, nullptr);
  page->AddDocumentScript(PostScript(u"isolated"), ScriptWorld::Isolated, ScriptFrames::TopOnly);
  page->AddDocumentScript(PostScript(u"page"), ScriptWorld::Page, ScriptFrames::TopOnly);
  ASSERT_TRUE(this->Load(*page, log, "/one.html"));
  ASSERT_TRUE(this->engine.WaitFor([&] { return log.Messages().size() == 1; }));
  ASSERT_TRUE(this->Load(*page, log, "/two.html"));
  ASSERT_TRUE(this->engine.WaitFor([&] { return log.Messages().size() == 2; }));
  this->engine.Settle();
  EXPECT_EQ(log.Messages(), (std::vector<std::u16string>{u"isolated", u"isolated"}));
}

TYPED_TEST_P(WebPageContract, ScriptsRunInTheCurrentDocumentInTheWorldTheyName) {
  EventLog log;
  auto page = this->Open(log);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(this->Load(*page, log, "/one.html"));
  page->ExecuteScript(PostScript(u"from page"), ScriptWorld::Page);
  page->ExecuteScript(PostScript(u"from isolated"), ScriptWorld::Isolated);
  page->ExecuteScript(TitleScript(u"retitled"), ScriptWorld::Page);
  ASSERT_TRUE(this->engine.WaitFor([&] { return page->Title() == u"retitled" && !log.Messages().empty(); }));
  this->engine.Settle();
  EXPECT_EQ(log.Messages(), std::vector<std::u16string>{u"from isolated"});
  EXPECT_EQ(log.Count(u"title retitled"), 1u);
}

TYPED_TEST_P(WebPageContract, BlockedRequestsNeverReachTheNetwork) {
  EventLog log;
  log.blockedSuffixes = {u"/blocked.html", u"/ad.png"};
  auto page = this->Open(log);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(this->Load(*page, log, "/blocked.html")) << "a blocked page loaded";
  ASSERT_TRUE(this->Load(*page, log, "/two.html"));
  ASSERT_TRUE(this->engine.WaitFor([&] { return log.RequestFor(this->engine.Url("/ad.png")) != nullptr; }));
  this->engine.Settle();
  EXPECT_TRUE(this->engine.Fetched("/two.html"));
  EXPECT_FALSE(this->engine.Fetched("/blocked.html"));
  EXPECT_FALSE(this->engine.Fetched("/ad.png"));

  // The neutral request: what it loads and for whom.
  const WebRequest* document = log.RequestFor(this->engine.Url("/two.html"));
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->type, ResourceType::Document);
  EXPECT_EQ(document->firstPartyUrl, this->engine.Url("/two.html")) << "a navigation is its own first party";
  const WebRequest* image = log.RequestFor(this->engine.Url("/ad.png"));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->type, ResourceType::Image);
  EXPECT_TRUE(image->firstPartyUrl.starts_with(this->engine.Origin())) << "the image belongs to its page's site";
}

TYPED_TEST_P(WebPageContract, OnlyAHiddenPageFreezesAndAThawedOneRunsAgain) {
  EventLog log;
  auto page = this->OpenShown(log);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(this->Load(*page, log, "/one.html"));
  const auto freeze = [&] {
    std::optional<bool> frozen;
    page->Freeze([&](bool result) { frozen = result; });
    EXPECT_FALSE(frozen.has_value()) << "answered inside the call";
    EXPECT_TRUE(this->engine.WaitFor([&] { return frozen.has_value(); }));
    return frozen.value_or(false);
  };
  EXPECT_FALSE(freeze()) << "a shown page froze";
  EXPECT_FALSE(page->Discard()) << "a shown page was discarded";

  page->SetVisible(false);
  EXPECT_TRUE(freeze());
  page->Thaw();
  page->ExecuteScript(TitleScript(u"awake"), ScriptWorld::Page);
  EXPECT_TRUE(this->engine.WaitFor([&] { return page->Title() == u"awake"; }));
}

TYPED_TEST_P(WebPageContract, AHistorySavedFromOnePageRestoresIntoANewOne) {
  EventLog log;
  auto page = this->Open(log);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(this->Load(*page, log, "/one.html"));
  ASSERT_TRUE(this->Load(*page, log, "/two.html"));
  const std::optional<std::string> saved = page->SaveHistory();
  ASSERT_TRUE(saved.has_value());

  EventLog restoredLog;
  auto restored = this->Open(restoredLog);
  ASSERT_NE(restored, nullptr);
  ASSERT_TRUE(restored->RestoreHistory(*saved));
  ASSERT_TRUE(this->engine.WaitFor([&] { return restored->Url() == this->engine.Url("/two.html"); }));
  ASSERT_TRUE(this->engine.WaitFor([&] { return restored->CanGoBack(); }));
  restored->GoBack();
  EXPECT_TRUE(this->engine.WaitFor([&] { return restored->Url() == this->engine.Url("/one.html"); }));
}

TYPED_TEST_P(WebPageContract, AClosedOrReleasedPageRaisesNothingMore) {
  EventLog closedLog, releasedLog;
  auto closed = this->Open(closedLog);
  auto released = this->Open(releasedLog);
  ASSERT_TRUE(closed && released);
  ASSERT_TRUE(this->Load(*closed, closedLog, "/one.html"));

  closed->Close();
  const std::size_t closedLines = closedLog.lines.size();
  closed->Navigate(this->engine.Url("/two.html"));
  closed->ExecuteScript(TitleScript(u"late"), ScriptWorld::Page);
  released->Navigate(this->engine.Url("/one.html"));
  released.reset();
  this->engine.Settle();
  EXPECT_EQ(closedLog.lines.size(), closedLines);
  EXPECT_TRUE(releasedLog.lines.empty());
  EXPECT_FALSE(this->engine.Fetched("/two.html")) << "a closed page loaded";
}

TYPED_TEST_P(WebPageContract, OnlyTheUsersOwnInputIsReportedAndAPageShownAgainStillReportsIt) {
  EventLog log;
  auto page = this->OpenShown(log);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(this->Load(*page, log, "/one.html"));
  // What a script does looks like input to the page, never to the browser.
  page->ExecuteScript(
      u"document.body.click(); document.body.dispatchEvent(new KeyboardEvent('keydown', "
      u"{key: 'a', bubbles: true}));",
      ScriptWorld::Page);
  page->ExecuteScript(TitleScript(u"scripted"), ScriptWorld::Page);
  ASSERT_TRUE(this->engine.WaitFor([&] { return page->Title() == u"scripted"; }));
  this->engine.Settle();
  EXPECT_EQ(log.Count(u"input"), 0u) << "a script's click or key was reported as the user's";

  this->engine.PressIn(*page);
  EXPECT_TRUE(this->engine.WaitFor([&] { return log.Count(u"input") > 0; })) << "the user's input was not reported";
  // Hidden and shown again, the page is drawn anew; input still counts.
  page->SetVisible(false);
  page->SetVisible(true);
  const std::size_t before = log.Count(u"input");
  this->engine.PressIn(*page);
  EXPECT_TRUE(this->engine.WaitFor([&] { return log.Count(u"input") > before; }));
}

REGISTER_TYPED_TEST_SUITE_P(WebPageContract, ANavigationReportsItsAddressAndTitleBeforeItsEnd,
                            BackAndForwardFollowTheHistory,
                            DocumentScriptsRunInEveryNewDocumentAndOnlyTheIsolatedWorldPosts,
                            ScriptsRunInTheCurrentDocumentInTheWorldTheyName, BlockedRequestsNeverReachTheNetwork,
                            OnlyAHiddenPageFreezesAndAThawedOneRunsAgain, AHistorySavedFromOnePageRestoresIntoANewOne,
                            AClosedOrReleasedPageRaisesNothingMore,
                            OnlyTheUsersOwnInputIsReportedAndAPageShownAgainStillReportsIt);

}  // namespace zelm::contract
