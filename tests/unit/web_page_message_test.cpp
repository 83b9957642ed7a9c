// Page messages: the text protocol, the origin a page really has, and the
// host's rule that only our isolated script may speak, and only for the
// origin its web view shows.
#include <gtest/gtest.h>

#include "web/page_message.h"
#include "web_test_support.h"

namespace zelm {
namespace {

using webtest::HostFixture;

TEST(PageScriptMessage, ParsesFocusBlurSubmitAndTypingAndRejectsTheRest) {
  struct Row {
    const char* name;
    std::u16string text;
    std::optional<PageMessage::Kind> kind;
    std::u16string origin, user, password;
    Rect field;
    bool typing = false;
  };
  using K = PageMessage::Kind;
  const Row rows[] = {
      {"focus", u"ZELM_FOCUS\thttps://a.example\t12\t-30\t200\t24", K::Focus, u"https://a.example", u"", u"",
       Rect::Sized(12, -30, 200, 24)},
      {"focus at the limits", u"ZELM_FOCUS\to\t-1000000\t1000000\t0\t1000000", K::Focus, u"o", u"", u"",
       Rect::Sized(-1000000, 1000000, 0, 1000000)},
      {"focus with empty origin", u"ZELM_FOCUS\t\t0\t0\t1\t1", K::Focus, u"", u"", u"", Rect::Sized(0, 0, 1, 1)},
      {"blur", u"ZELM_BLUR\thttps://a.example", K::Blur, u"https://a.example", u"", u"", {}},
      {"submit",
       u"ZELM_SUBMIT\thttps://a.example\tann\tsecret",
       K::Submit,
       u"https://a.example",
       u"ann",
       u"secret",
       {}},
      {"password keeps its tabs", u"ZELM_SUBMIT\to\tann\tpa\tss\t", K::Submit, u"o", u"ann", u"pa\tss\t", {}},
      {"tab in the user name shifts the split", u"ZELM_SUBMIT\to\tan\tn\tpw", K::Submit, u"o", u"an", u"n\tpw", {}},
      {"empty user", u"ZELM_SUBMIT\to\t\tpw", K::Submit, u"o", u"", u"pw", {}},
      {"focus without a box", u"ZELM_FOCUS\thttps://a.example", std::nullopt, u"", u"", u"", {}},
      {"focus with three numbers", u"ZELM_FOCUS\to\t1\t2\t3", std::nullopt, u"", u"", u"", {}},
      {"focus with a fifth number", u"ZELM_FOCUS\to\t1\t2\t3\t4\t5", std::nullopt, u"", u"", u"", {}},
      {"negative width", u"ZELM_FOCUS\to\t1\t2\t-3\t4", std::nullopt, u"", u"", u"", {}},
      {"beyond the limit", u"ZELM_FOCUS\to\t1000001\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"eight digits", u"ZELM_FOCUS\to\t00000001\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"fraction", u"ZELM_FOCUS\to\t1.5\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"plus sign", u"ZELM_FOCUS\to\t+1\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"lone minus", u"ZELM_FOCUS\to\t-\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"empty number", u"ZELM_FOCUS\to\t\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"non-ASCII digit", u"ZELM_FOCUS\to\t\u0661\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"submit with one tab", u"ZELM_SUBMIT\to\tann", std::nullopt, u"", u"", u"", {}},
      {"submit with nothing", u"ZELM_SUBMIT\t", std::nullopt, u"", u"", u"", {}},
      {"prefix without tab", u"ZELM_FOCUS", std::nullopt, u"", u"", u"", {}},
      {"blur without tab", u"ZELM_BLUR", std::nullopt, u"", u"", u"", {}},
      {"lower-case prefix", u"zelm_focus\to\t1\t2\t3\t4", std::nullopt, u"", u"", u"", {}},
      {"typing", u"ZELM_TYPING\thttps://a.example\t1", K::Typing, u"https://a.example", u"", u"", {}, true},
      {"not typing", u"ZELM_TYPING\thttps://a.example\t0", K::Typing, u"https://a.example", u"", u"", {}, false},
      {"typing flag not 0 or 1", u"ZELM_TYPING\to\ttrue", std::nullopt, u"", u"", u"", {}},
      {"typing flag with a space", u"ZELM_TYPING\to\t1 ", std::nullopt, u"", u"", u"", {}},
      {"typing without a flag", u"ZELM_TYPING\thttps://a.example", std::nullopt, u"", u"", u"", {}},
      {"other text", u"hello", std::nullopt, u"", u"", u"", {}},
  };
  for (const Row& row : rows) {
    const std::optional<PageMessage> m = ParsePageMessage(row.text);
    ASSERT_EQ(m.has_value(), row.kind.has_value()) << row.name;
    if (!m) continue;
    EXPECT_EQ(m->kind, *row.kind) << row.name;
    EXPECT_EQ(m->origin, row.origin) << row.name;
    EXPECT_EQ(m->user, row.user) << row.name;
    EXPECT_EQ(m->password, row.password) << row.name;
    EXPECT_EQ(m->field, row.field) << row.name;
    EXPECT_EQ(m->typing, row.typing) << row.name;
  }
}

TEST(PageScriptMessage, WebOriginMatchesWhatLocationOriginShows) {
  struct Row {
    std::u16string url;
    std::optional<std::u16string> origin;
  };
  const Row rows[] = {
      {u"https://a.example/login?x=1#f", u"https://a.example"},
      {u"HTTPS://A.Example:443/", u"https://a.example"},
      {u"http://a.example:80", u"http://a.example"},
      {u"http://a.example:8080/p", u"http://a.example:8080"},
      {u"https://a.example:0443/", u"https://a.example"},
      {u"http://a.example:/", u"http://a.example"},
      {u"https://user:pw@a.example:8443/", u"https://a.example:8443"},
      {u"http://[::1]:8080/", u"http://[::1]:8080"},
      {u"https://a.example?q", u"https://a.example"},
      {u"file:///etc/passwd", std::nullopt},
      {u"data:text/html,<b>", std::nullopt},
      {u"about:blank", std::nullopt},
      {u"https:///path", std::nullopt},
      {u"https://a.example:99999/", std::nullopt},
      {u"https://a.example:8x/", std::nullopt},
      {u"http://[::1/", std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(WebOrigin(row.url), row.origin) << fake::Narrow(row.url);
  }
}

struct MessageFixture : HostFixture {
  TabId tab = 0;
  fake::FakeView* view = nullptr;
  std::vector<std::string> autofill;
  std::vector<std::string> submitted;

  explicit MessageFixture(bool isPrivate = false) : HostFixture(false, isPrivate) {
    host.SetLoginCallbacks(
        [this](TabId id, const std::u16string& origin, const Rect& field) {
          autofill.push_back(std::to_string(id) + " " + fake::Narrow(origin) + " " + std::to_string(field.left) + "," +
                             std::to_string(field.top) + "," + std::to_string(field.Width()) + "," +
                             std::to_string(field.Height()));
        },
        [this](TabId id) { autofill.push_back(std::to_string(id) + " blur"); },
        [this](TabId id, const std::u16string& site, const std::u16string& user, const std::u16string& pw) {
          submitted.push_back(std::to_string(id) + " " + fake::Narrow(site) + "|" + fake::Narrow(user) + "|" +
                              fake::Narrow(pw));
        });
    tab = OpenTab(u"https://bank.example/login");
    view = &ViewOf(tab);
    view->FireSourceChanged(u"https://bank.example/login");
  }
};

TEST(PageScriptMessage, MessagesFromOurScriptForTheShownOriginAreDelivered) {
  MessageFixture f;
  f.view->FireMessage(u"ZELM_FOCUS\thttps://bank.example\t5\t-6\t70\t8", ScriptWorld::Isolated);
  f.view->FireMessage(u"ZELM_BLUR\thttps://bank.example", ScriptWorld::Isolated);
  f.view->FireMessage(u"ZELM_SUBMIT\thttps://bank.example\tann\tp\tw", ScriptWorld::Isolated);
  const std::string tab = std::to_string(f.tab);
  EXPECT_EQ(f.autofill, (std::vector<std::string>{tab + " https://bank.example 5,-6,70,8", tab + " blur"}));
  EXPECT_EQ(f.submitted, std::vector<std::string>{tab + " https://bank.example|ann|p\tw"});
}

TEST(PageScriptMessage, ForgedOrMisdirectedMessagesAreDropped) {
  struct Row {
    const char* name;
    std::optional<std::u16string> text;
    ScriptWorld world;
  };
  const Row rows[] = {
      {"posted by page code", u"ZELM_FOCUS\thttps://bank.example\t0\t0\t9\t9", ScriptWorld::Page},
      {"page code blurring", u"ZELM_BLUR\thttps://bank.example", ScriptWorld::Page},
      {"page code submitting", u"ZELM_SUBMIT\thttps://bank.example\tu\tp", ScriptWorld::Page},
      {"claims another origin", u"ZELM_FOCUS\thttps://evil.example\t0\t0\t9\t9", ScriptWorld::Isolated},
      {"claims a look-alike origin", u"ZELM_FOCUS\thttps://bank.example.evil\t0\t0\t9\t9", ScriptWorld::Isolated},
      {"claims another port", u"ZELM_SUBMIT\thttps://bank.example:444\tu\tp", ScriptWorld::Isolated},
      {"claims another scheme", u"ZELM_FOCUS\thttp://bank.example\t0\t0\t9\t9", ScriptWorld::Isolated},
      {"empty origin", u"ZELM_FOCUS\t\t0\t0\t9\t9", ScriptWorld::Isolated},
      {"blur for another origin", u"ZELM_BLUR\thttps://evil.example", ScriptWorld::Isolated},
      {"not a string", std::nullopt, ScriptWorld::Isolated},
      {"malformed submit", u"ZELM_SUBMIT\thttps://bank.example\tu", ScriptWorld::Isolated},
  };
  for (const Row& row : rows) {
    MessageFixture f;
    f.view->FireMessage(row.text, row.world);
    EXPECT_TRUE(f.autofill.empty()) << row.name;
    EXPECT_TRUE(f.submitted.empty()) << row.name;
  }
}

TEST(PageScriptMessage, MessageFromAPageTheWebViewHasLeftIsDropped) {
  MessageFixture f;
  f.view->FireSourceChanged(u"https://other.example/");
  f.view->FireMessage(u"ZELM_FOCUS\thttps://bank.example\t0\t0\t9\t9", ScriptWorld::Isolated);
  f.view->source.clear();  // a page with no address yet
  f.view->FireMessage(u"ZELM_FOCUS\thttps://other.example\t0\t0\t9\t9", ScriptWorld::Isolated);
  EXPECT_TRUE(f.autofill.empty());
}

TEST(PageScriptMessage, OpaqueOriginPagesNeverReachTheVault) {
  MessageFixture f;
  f.view->FireSourceChanged(u"data:text/html,<form>");
  f.view->FireMessage(u"ZELM_FOCUS\tnull\t0\t0\t9\t9", ScriptWorld::Isolated);
  EXPECT_TRUE(f.autofill.empty());
}

TEST(PageScriptMessage, PrivateWindowTakesNoLoginMessages) {
  MessageFixture f(/*isPrivate=*/true);
  f.view->FireMessage(u"ZELM_FOCUS\thttps://bank.example\t0\t0\t9\t9", ScriptWorld::Isolated);
  f.view->FireMessage(u"ZELM_BLUR\thttps://bank.example", ScriptWorld::Isolated);
  f.view->FireMessage(u"ZELM_SUBMIT\thttps://bank.example\tann\tpw", ScriptWorld::Isolated);
  EXPECT_TRUE(f.autofill.empty());
  EXPECT_TRUE(f.submitted.empty());
}

TEST(PageScriptMessage, AnswerRunsInOurWorldGuardedByTheOrigin) {
  MessageFixture f;
  EXPECT_TRUE(f.host.ExecuteScriptForOrigin(f.tab, u"https://bank.example", u"go();"));
  ASSERT_EQ(f.view->executedScripts.size(), 1u);
  EXPECT_EQ(f.view->executedScripts[0].world, ScriptWorld::Isolated);
  EXPECT_EQ(f.view->executedScripts[0].text,
            u"if (location.origin === \"https://bank.example\") {\ngo();\n}");
  EXPECT_FALSE(f.host.ExecuteScriptForOrigin(f.tab + 1, u"https://bank.example", u"go();"));
}

TEST(PageScriptMessage, TitleAndAddressChangesReachTheShell) {
  MessageFixture f;
  std::vector<std::string> changes;
  f.host.onTitleOrUrlChanged = [&](TabId, const std::u16string& title, const std::u16string& url) {
    changes.push_back(fake::Narrow(title) + "|" + fake::Narrow(url));
  };
  f.view->FireTitleChanged(u"Bank");
  f.view->FireTitleChanged(u"");  // an empty title is no change
  f.view->FireSourceChanged(u"https://bank.example/home");
  f.view->FireSourceChanged(u"https://www.youtube-nocookie.com/embed/abcdefgh?autoplay=1");
  f.view->FireSourceChanged(u"https://a.b/");  // short addresses are reported too
  EXPECT_EQ(changes, (std::vector<std::string>{"Bank|", "|https://bank.example/home", "|https://a.b/"}));
}

}  // namespace
}  // namespace zelm
