// A page's script dialogs: what each kind says and offers, what the page
// gets back, and that the page's words cannot grow the box without end.
#include <gtest/gtest.h>

#include "app/script_dialogs.h"
#include "app_test_support.h"
#include "web_test_support.h"

namespace zelm {
namespace {

TEST(ScriptDialogs, EachKindNamesTheSiteAndOffersItsButtons) {
  // `input` is optional because a dialog without a text field differs from one whose field starts
  // empty. An alert has an empty `reject`, as there is nothing to refuse.
  struct Case {
    ScriptDialogKind kind;
    std::u16string caption, text, accept, reject;
    std::optional<std::u16string> input;
  };
  const std::u16string message = u"Apagar 3 itens?";
  for (const Case& c : {
           Case{ScriptDialogKind::Alert, u"pages.test diz", message, u"OK", u"", std::nullopt},
           Case{ScriptDialogKind::Confirm, u"pages.test diz", message, u"OK", u"Cancelar", std::nullopt},
           Case{ScriptDialogKind::Prompt, u"pages.test diz", message, u"OK", u"Cancelar", u"3"},
           Case{ScriptDialogKind::LeavePage, u"Sair desta p\u00E1gina?",
                u"As altera\u00E7\u00F5es que voc\u00EA fez podem n\u00E3o ser salvas.", u"Sair", u"Ficar",
                std::nullopt},
       }) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    // Every kind gets the same message and default text. The default "3" must come through for the
    // prompt alone, and the leave-page dialog must show its own fixed words instead of the page's
    // message.
    const PageDialogRequest request = ScriptDialogRequest({c.kind, u"http://pages.test/", message, u"3"});
    EXPECT_EQ(request.caption, c.caption);
    EXPECT_EQ(request.text, c.text);
    EXPECT_EQ(request.acceptLabel, c.accept);
    EXPECT_EQ(request.rejectLabel, c.reject);
    EXPECT_EQ(request.input, c.input);
  }
}

TEST(ScriptDialogs, TheSiteIsTheOriginWithoutSchemeOrSlash) {
  // The port stays, since it is part of what tells one origin from another.
  EXPECT_EQ(SiteOfOrigin(u"https://a.example:8443/"), u"a.example:8443");
  EXPECT_EQ(SiteOfOrigin(u"http://pages.test"), u"pages.test");
  // Without its scheme and closing slash nothing is left of this origin, so the caption below
  // falls back to a wording that names no site.
  EXPECT_EQ(SiteOfOrigin(u"file:///"), u"");
  EXPECT_EQ(ScriptDialogRequest({ScriptDialogKind::Alert, u"file:///", u"oi", u""}).caption,
            u"Esta p\u00E1gina diz");
}

TEST(ScriptDialogs, AnOverlongMessageIsCutWithoutSplittingACharacter) {
  const std::u16string whole(kScriptDialogTextLimit, u'a');
  // The limit is inclusive: a message of exactly that length stays whole and gets no ellipsis.
  EXPECT_EQ(ScriptDialogRequest({ScriptDialogKind::Alert, u"http://a.test/", whole, u""}).text, whole);

  std::u16string longer(kScriptDialogTextLimit + 500, u'b');
  // The ellipsis is added after the cut, so the text shown can be one unit longer than the limit.
  EXPECT_EQ(ScriptDialogRequest({ScriptDialogKind::Alert, u"http://a.test/", longer, u""}).text,
            std::u16string(kScriptDialogTextLimit, u'b') + u"\u2026");

  // An emoji across the limit goes whole or not at all.
  std::u16string pair(kScriptDialogTextLimit - 1, u'c');
  // The emoji takes two UTF-16 units, here at indexes limit - 1 and limit. A cut at the limit
  // would keep its first half alone, so the cut moves back one unit and leaves limit - 1 letters.
  pair += u"\U0001F600tail";
  EXPECT_EQ(ScriptDialogRequest({ScriptDialogKind::Confirm, u"http://a.test/", pair, u""}).text,
            std::u16string(kScriptDialogTextLimit - 1, u'c') + u"\u2026");
}

TEST(ScriptDialogs, ThePageGetsTheUsersAnswer) {
  apptest::FakeDialogs dialogs;
  dialogs.pageText = u"Ana";
  ScriptDialogAnswer typed = AskScriptDialog(dialogs, {ScriptDialogKind::Prompt, u"http://a.test/", u"Nome?", u"x"});
  EXPECT_TRUE(typed.accepted);
  EXPECT_EQ(typed.text, u"Ana");
  ASSERT_EQ(dialogs.pageDialogs.size(), 1u);
  EXPECT_EQ(dialogs.pageDialogs[0].input, u"x") << "the field starts with the page's default";

  // Cancelled, a prompt gives nothing back even when something was typed.
  dialogs.acceptPage = false;
  // The fake still holds "Ana" from before, so the empty text below shows that a refused prompt
  // drops what was typed.
  const ScriptDialogAnswer cancelled =
      AskScriptDialog(dialogs, {ScriptDialogKind::Prompt, u"http://a.test/", u"Nome?", u"x"});
  EXPECT_FALSE(cancelled.accepted);
  EXPECT_EQ(cancelled.text, u"");
  // acceptPage is still false here, so the refusal reaches the leave-page kind as well.
  EXPECT_FALSE(AskScriptDialog(dialogs, {ScriptDialogKind::LeavePage, u"http://a.test/", u"", u""}).accepted);
}

TEST(ScriptDialogs, AHostWithoutAnAnswererRefusesEveryDialog) {
  webtest::HostFixture f;
  const TabId tab = f.OpenTab(u"https://a.example/");
  fake::FakeView& page = f.ViewOf(tab);
  // The page has a handler even while the host has no onScriptDialog, so a dialog gets a refusal
  // instead of a call to an empty function.
  ASSERT_TRUE(static_cast<bool>(page.pageEvents.scriptDialog));
  EXPECT_FALSE(page.pageEvents.scriptDialog({ScriptDialogKind::Confirm, u"https://a.example/", u"?", u""}).accepted);

  std::vector<TabId> asked;
  // Set after the tab was opened and still used by the next dialog: the host's callback is looked
  // up when a dialog arrives, not when the page is made.
  f.host.onScriptDialog = [&asked](TabId id, const ScriptDialog&) {
    asked.push_back(id);
    return ScriptDialogAnswer{true, u"sim"};
  };
  const ScriptDialogAnswer answer =
      page.pageEvents.scriptDialog({ScriptDialogKind::Prompt, u"https://a.example/", u"?", u""});
  EXPECT_TRUE(answer.accepted);
  EXPECT_EQ(answer.text, u"sim");
  // The callback ran once, with the id of the tab whose page asked.
  EXPECT_EQ(asked, (std::vector<TabId>{tab}));
}

}  // namespace
}  // namespace zelm
