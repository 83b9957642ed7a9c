// The questions pages ask, through a whole browser over the fake engine:
// permission cards and their memory, certificate warnings, sign-in, and a
// page's fullscreen with the layout it must give back.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/browser_app.h"
#include "app/page_prompts.h"
#include "app/prompt_card.h"
#include "app/sign_in.h"
#include "app_test_support.h"
#include "download_test_support.h"
#include "fake_web_engine.h"
#include "web_test_support.h"
#include "session_test_support.h"

namespace zelm {
namespace {

using apptest::FakeCommandBarView;
using apptest::FakeDialogs;
using apptest::FakeSettingsPopupView;
using apptest::FakeShellWindow;

struct RecordingCardView : PromptCardView {
  std::optional<PromptCard> shown;
  int shows = 0;
  void ShowPromptCard(const PromptCard& card) override {
    shown = card;
    ++shows;
  }
  void HidePromptCard() override { shown.reset(); }
};

// What the page was told, in order.
struct PageAnswers {
  std::vector<bool> answers;
  std::function<void(bool)> Recorder() {
    return [this](bool value) { answers.push_back(value); };
  }
};

// One browser with its stand-ins; a fresh one per case.
struct Browser {
  Browser()
      : paths(DeriveDataPaths(folder.Path())),
        app(ParseLaunchOptions("", folder.Path()), paths,
            {engine, window, nullptr, [this] { return now; }, [] { return MemoryStats{}; }, dialogs, commandBar,
             settingsView, nullptr, folder.File("Downloads"),
             [this](const PageNotification& notification) {
               if (!desktopService) return false;
               desktop.push_back(notification.title);
               return true;
             }}) {
    app.Start();
    app.Prompts().AttachView(cards);
  }

  // Opens a new tab on `url` and returns it with its web view made.
  TabId Open(const std::u16string& url) {
    app.OpenCommandBar(true);
    app.GetCommandBar().OnEnter(url);
    while (engine.PendingEnvironments() > 0) engine.CompleteEnvironment();
    while (engine.PendingPages() > 0) engine.CompletePage();
    return *app.Model().ActiveSpace()->activeTabId;
  }

  fake::FakeView& ViewOf(TabId tab) { return webtest::PageOfTab(app.Host(), engine, tab); }

  void AskPermission(TabId tab, const std::u16string& origin, SitePermission permission, PageAnswers& page) {
    ViewOf(tab).pageEvents.permissionRequested({origin, permission, page.Recorder()});
  }

  bool PressEscape() { return app.OnKey(ShortcutKey::Escape, {}); }

  test::TempFolder folder;
  DataPaths paths;
  fake::FakeEngine engine;
  FakeShellWindow window;
  FakeDialogs dialogs;
  FakeCommandBarView commandBar;
  FakeSettingsPopupView settingsView;
  RecordingCardView cards;
  bool desktopService = true;
  std::vector<std::u16string> desktop;  // titles the desktop was given
  SteadyNanos now = 1'000'000'000'000;
  BrowserApp app;
};

bool Mentions(const PromptCard& card, std::u16string_view text) {
  if (card.title.find(text) != std::u16string::npos) return true;
  for (const auto& line : card.lines) {
    if (line.find(text) != std::u16string::npos) return true;
  }
  return false;
}

TEST(PermissionPromptTest, TheAnswerReachesThePageAtOnceAndIsRememberedPerSiteAndPermission) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers first, again, otherKind, otherSite;
  Browser b;
  const TabId tab = b.Open(u"https://maps.example/");

  b.AskPermission(tab, u"https://maps.example", SitePermission::Geolocation, first);
  ASSERT_TRUE(b.cards.shown);
  EXPECT_FALSE(b.cards.shown->warning);
  EXPECT_EQ(b.cards.shown->title, u"maps.example");
  EXPECT_TRUE(Mentions(*b.cards.shown, u"saber a sua localiza\u00e7\u00e3o"));
  EXPECT_EQ(b.cards.shown->refuseLabel, u"Bloquear");
  EXPECT_EQ(b.cards.shown->acceptLabel, u"Permitir");
  EXPECT_TRUE(first.answers.empty()) << "the page waits for the user";

  b.app.Prompts().OnButton(PromptButton::Refuse);
  EXPECT_EQ(first.answers, std::vector<bool>{false});
  EXPECT_FALSE(b.cards.shown);

  b.AskPermission(tab, u"https://maps.example", SitePermission::Geolocation, again);
  EXPECT_EQ(again.answers, std::vector<bool>{false}) << "remembered: no second card";
  EXPECT_FALSE(b.cards.shown);

  b.AskPermission(tab, u"https://maps.example", SitePermission::Notifications, otherKind);
  ASSERT_TRUE(b.cards.shown) << "another permission of the same site is asked";
  b.app.Prompts().OnButton(PromptButton::Accept);
  EXPECT_EQ(otherKind.answers, std::vector<bool>{true});

  b.AskPermission(tab, u"https://other.example", SitePermission::Geolocation, otherSite);
  ASSERT_TRUE(b.cards.shown) << "another site is asked";
  EXPECT_EQ(b.cards.shown->title, u"other.example");
  EXPECT_TRUE(otherSite.answers.empty());
}

TEST(PermissionPromptTest, APressOrKeyTooSoonAfterTheCardCameAnswersNothing) {
  constexpr SteadyNanos kMs = 1'000'000;
  PageAnswers notifications, location, certificate;
  Browser b;
  const TabId tab = b.Open(u"https://chat.example/");
  // The page asks on the first half of a double-click; the second half
  // lands on "Permitir".
  b.AskPermission(tab, u"https://chat.example", SitePermission::Notifications, notifications);
  b.AskPermission(tab, u"https://chat.example", SitePermission::Geolocation, location);
  const SteadyNanos shown = b.now;
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, shown - 20 * kMs});
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::SecondPress, shown + 250 * kMs});
  b.app.Prompts().OnCardInput(PromptButton::Refuse, {InputKind::Key, shown + 300 * kMs});
  EXPECT_TRUE(notifications.answers.empty());
  ASSERT_TRUE(b.cards.shown);
  // Seen long enough: the user's click counts.
  b.now = shown + 900 * kMs;
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now});
  EXPECT_EQ(notifications.answers, std::vector<bool>{true});
  // The next question takes the card's place: it waits its own delay.
  ASSERT_TRUE(b.cards.shown);
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now + 400 * kMs});
  EXPECT_TRUE(location.answers.empty()) << "400 ms into the new question";
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now + 1'200 * kMs});
  EXPECT_EQ(location.answers, std::vector<bool>{true});

  // The certificate warning takes its "Continuar" the same way.
  b.ViewOf(tab).pageEvents.certificateError({u"https://bad.example/", u"", -202, true, true, certificate.Recorder()});
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::SecondPress, b.now + 150 * kMs});
  EXPECT_TRUE(certificate.answers.empty());
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now + 2'000 * kMs});
  EXPECT_EQ(certificate.answers, std::vector<bool>{true});
}

TEST(ManyDownloadsPromptTest, APagesSecondUnaskedDownloadAsksOnTheCardUnderInputProtection) {
  constexpr SteadyNanos kMs = 1'000'000;
  Browser b;
  const TabId tab = b.Open(u"https://files.example/list");
  std::vector<std::shared_ptr<downloadtest::TransferRecord>> records;
  const auto download = [&](TabId from) {
    records.push_back(std::make_shared<downloadtest::TransferRecord>());
    b.ViewOf(from).pageEvents.downloadRequested(std::make_unique<downloadtest::FakeTransfer>(
        u"https://files.example/" + std::u16string(1, u'a' + records.size()), u"f.bin", records.back()));
  };
  download(tab);
  EXPECT_FALSE(b.cards.shown) << "the first download asks nothing";
  download(tab);
  download(tab);
  ASSERT_TRUE(b.cards.shown);
  EXPECT_EQ(b.cards.shown->title, u"files.example");
  EXPECT_EQ(b.cards.shown->lines, (std::vector<std::u16string>{u"Este site quer baixar v\u00e1rios arquivos.",
                                                               u"Origem: https://files.example"}));
  EXPECT_EQ(b.cards.shown->acceptLabel, u"Permitir");
  // A press of the user in the page lets one through even while it asks.
  b.ViewOf(tab).FireUserInput();
  download(tab);
  EXPECT_EQ(b.app.GetDownloads().Entries().size(), 2u) << "the first, and the one after the user's press";

  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::SecondPress, b.now + 200 * kMs});
  EXPECT_EQ(records[1]->restarts + records[2]->restarts, 0) << "a hurried press allowed the downloads";
  b.now += 900 * kMs;
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now});
  EXPECT_FALSE(b.cards.shown);
  EXPECT_EQ(records[1]->restarts, 1);
  EXPECT_EQ(records[2]->restarts, 1);
  EXPECT_TRUE(records[1]->acceptedPath.empty()) << "a waiting download was taken in by the engine";

  // Another tab of the same site starts afresh: its second download asks
  // again, and leaving the site refuses the question.
  const TabId other = b.Open(u"https://files.example/other");
  download(other);
  download(other);
  ASSERT_TRUE(b.cards.shown);
  b.ViewOf(other).FireSourceChanged(u"https://elsewhere.example/");
  EXPECT_FALSE(b.cards.shown);
  EXPECT_EQ(records.back()->restarts, 0);
}

TEST(ExternalLinkPromptTest, ALinkForAnotherProgramOpensOnlyWhenTheUserSaysSoOnTheCard) {
  constexpr SteadyNanos kMs = 1'000'000;
  Browser b;
  const TabId tab = b.Open(u"https://mail.example/inbox");
  std::vector<std::u16string> opened;
  const auto follow = [&](const std::u16string& url) {
    b.ViewOf(tab).pageEvents.externalSchemeRequested({url, [&opened, url] { opened.push_back(url); }});
  };
  b.ViewOf(tab).FireUserInput();
  follow(u"mailto:ana@example.com");
  ASSERT_TRUE(b.cards.shown);
  EXPECT_EQ(b.cards.shown->title, u"Abrir este link em outro aplicativo?");
  EXPECT_EQ(b.cards.shown->lines,
            (std::vector<std::u16string>{u"mail.example quer abrir um link \u201cmailto:\u201d fora do navegador.",
                                         u"Origem: https://mail.example"}));
  EXPECT_EQ(b.cards.shown->acceptLabel, u"Abrir");
  EXPECT_EQ(b.cards.shown->refuseLabel, u"N\u00e3o abrir");
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now + 100 * kMs});
  EXPECT_TRUE(opened.empty()) << "a press too soon opened the link";
  EXPECT_TRUE(b.PressEscape());
  EXPECT_TRUE(opened.empty());

  b.ViewOf(tab).FireUserInput();
  follow(u"tel:+5511999990000");
  ASSERT_TRUE(b.cards.shown);
  b.now += 900 * kMs;
  b.app.Prompts().OnCardInput(PromptButton::Accept, {InputKind::Press, b.now});
  EXPECT_EQ(opened, std::vector<std::u16string>{u"tel:+5511999990000"});
  // Without the user's press the site asks once, and never again.
  follow(u"tel:+5511999990000");
  ASSERT_TRUE(b.cards.shown);
  EXPECT_TRUE(b.PressEscape());
  follow(u"tel:+5511999990000");
  EXPECT_FALSE(b.cards.shown);
  EXPECT_EQ(opened.size(), 1u);
}

TEST(PermissionPromptTest, EscapeRefusesAndIsRememberedButLeavesLoadingAloneOtherwise) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers page, later;
  Browser b;
  const TabId tab = b.Open(u"https://cam.example/");
  b.AskPermission(tab, u"https://cam.example", SitePermission::Camera, page);
  ASSERT_TRUE(b.cards.shown);
  EXPECT_TRUE(b.PressEscape());
  EXPECT_EQ(page.answers, std::vector<bool>{false});
  EXPECT_FALSE(b.cards.shown);
  b.AskPermission(tab, u"https://cam.example", SitePermission::Camera, later);
  EXPECT_EQ(later.answers, std::vector<bool>{false});
  // With no card and no load, Escape is the page's.
  EXPECT_FALSE(b.PressEscape());
}

TEST(PermissionPromptTest, AQuestionWaitsForItsTabAndOneAnswerSettlesTheSameQuestionEverywhere) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers background, shown;
  Browser b;
  const TabId first = b.Open(u"https://news.example/a");
  const TabId second = b.Open(u"https://news.example/b");
  b.AskPermission(first, u"https://news.example", SitePermission::Notifications, background);
  EXPECT_FALSE(b.cards.shown) << "a tab out of sight does not ask";
  b.AskPermission(second, u"https://news.example", SitePermission::Notifications, shown);
  ASSERT_TRUE(b.cards.shown);
  const Rect bounds = *b.app.Host().ShownBoundsOf(second);
  EXPECT_GE(b.cards.shown->rect.left, bounds.left);
  EXPECT_LE(b.cards.shown->rect.right, bounds.right);
  EXPECT_EQ(b.cards.shown->rect.top, bounds.top + 10);

  b.app.Prompts().OnButton(PromptButton::Accept);
  EXPECT_EQ(shown.answers, std::vector<bool>{true});
  EXPECT_EQ(background.answers, std::vector<bool>{true});
  b.app.GetShell().CloseTab(second);
  EXPECT_FALSE(b.cards.shown) << "nothing was left to ask";
}

TEST(PermissionPromptTest, ClosingTheTabRefusesWhatItAsked) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers page;
  Browser b;
  b.Open(u"https://keep.example/");
  const TabId asking = b.Open(u"https://mic.example/");
  b.AskPermission(asking, u"https://mic.example", SitePermission::Microphone, page);
  ASSERT_TRUE(b.cards.shown);
  b.app.GetShell().CloseTab(asking);
  b.ViewOf(asking).pageEvents.closeRequested();  // the page lets its tab go
  EXPECT_EQ(page.answers, std::vector<bool>{false});
  EXPECT_FALSE(b.cards.shown);
  EXPECT_FALSE(b.app.Prompts().Memory().Answer(u"https://mic.example", SitePermission::Microphone))
      << "a question nobody answered is not remembered";
}

TEST(PermissionPromptTest, ASiteTheTabLeftGetsNoForWhatItAskedItsOwnPagesStillAsk) {
  PageAnswers left, stays;
  Browser b;
  const TabId tab = b.Open(u"https://maps.example/a");
  b.AskPermission(tab, u"https://maps.example", SitePermission::Geolocation, stays);
  b.ViewOf(tab).FireSourceChanged(u"https://maps.example/b");
  EXPECT_TRUE(b.cards.shown) << "another page of the same site still asks";
  b.AskPermission(tab, u"https://maps.example", SitePermission::Camera, left);
  b.ViewOf(tab).FireSourceChanged(u"https://elsewhere.example/");
  EXPECT_EQ(stays.answers, std::vector<bool>{false});
  EXPECT_EQ(left.answers, std::vector<bool>{false});
  EXPECT_FALSE(b.cards.shown);
  EXPECT_FALSE(b.app.Prompts().Memory().Answer(u"https://maps.example", SitePermission::Geolocation))
      << "nobody answered: nothing to remember";
}

TEST(PermissionPromptTest, WithoutTheBrowserListeningEveryEventIsRefused) {
  fake::FakeEngine engine;
  BrowserState model;
  WebViewHost host(engine, model);
  const std::uint64_t space = model.AddSpace(u"S");
  const TabId tab = model.AddTab(space, u"t", u"https://x.example/", false);
  host.ApplyLifecycle(model.ActivateTab(tab, 1));
  engine.CompleteEnvironment();
  fake::FakeView* view = engine.CompletePage();
  ASSERT_NE(view, nullptr);
  PageAnswers permission, fullscreen, certificate;
  std::vector<bool> signIn;
  view->pageEvents.permissionRequested({u"https://x.example", SitePermission::Geolocation, permission.Recorder()});
  view->pageEvents.fullscreenRequested({true, fullscreen.Recorder(), {}});
  view->pageEvents.certificateError({u"https://x.example/", u"bad", -202, true, true, certificate.Recorder()});
  view->pageEvents.signInRequired(
      {u"https://x.example/", u"r", u"https://x.example/", u"",
       [&signIn](const std::optional<SignInCredentials>& c) { signIn.push_back(c.has_value()); }});
  EXPECT_EQ(permission.answers, std::vector<bool>{false});
  EXPECT_EQ(fullscreen.answers, std::vector<bool>{false});
  EXPECT_EQ(certificate.answers, std::vector<bool>{false});
  EXPECT_EQ(signIn, std::vector<bool>{false});
}

TEST(CertificateWarningTest, NothingIsTakenUntilTheUserChoosesToContinue) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers page;
  Browser b;
  const TabId tab = b.Open(u"https://start.example/");
  b.ViewOf(tab).pageEvents.certificateError(
      {u"https://bad.example:8443/secret", u"engine words", -202, true, true, page.Recorder()});
  ASSERT_TRUE(b.cards.shown);
  const PromptCard& card = *b.cards.shown;
  EXPECT_TRUE(card.warning);
  const Rect bounds = *b.app.Host().ShownBoundsOf(tab);
  EXPECT_EQ(card.rect, (Rect{bounds.left, bounds.top, bounds.right, bounds.bottom})) << "the whole page";
  EXPECT_EQ(card.title, u"A conex\u00e3o com bad.example:8443 n\u00e3o \u00e9 segura");
  EXPECT_TRUE(Mentions(card, u"n\u00e3o foi emitido por uma autoridade confi\u00e1vel"));
  EXPECT_EQ(card.refuseLabel, u"Voltar");
  EXPECT_EQ(card.acceptLabel, u"Continuar mesmo assim (inseguro)");
  EXPECT_TRUE(page.answers.empty());
  b.app.Prompts().OnButton(PromptButton::None);
  EXPECT_TRUE(page.answers.empty()) << "a click beside the buttons decides nothing";

  const Rect accept = card.accept;
  EXPECT_EQ(PromptButtonAt(card, accept.left + 2, accept.top + 2), PromptButton::Accept);
  b.app.Prompts().OnButton(PromptButton::Accept);
  EXPECT_EQ(page.answers, std::vector<bool>{true});
  EXPECT_FALSE(b.cards.shown);
}

TEST(CertificateWarningTest, BackRefusesAndGoesBackAndResourcesAreRefusedUnasked) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers page, resource;
  Browser b;
  const TabId tab = b.Open(u"https://start.example/");
  fake::FakeView& view = b.ViewOf(tab);
  view.canGoBack = true;
  view.pageEvents.certificateError({u"https://cdn.bad.example/x.js", u"", -201, false, true, resource.Recorder()});
  EXPECT_EQ(resource.answers, std::vector<bool>{false});
  EXPECT_FALSE(b.cards.shown) << "a resource is never asked about";

  view.pageEvents.certificateError({u"https://bad.example/", u"", -201, true, true, page.Recorder()});
  ASSERT_TRUE(b.cards.shown);
  EXPECT_TRUE(Mentions(*b.cards.shown, u"expirou"));
  EXPECT_TRUE(b.PressEscape()) << "Escape is Voltar";
  EXPECT_EQ(page.answers, std::vector<bool>{false});
  EXPECT_EQ(view.backs, 1);
}

TEST(CertificateWarningTest, AnErrorTheEngineWillNotOverrideOffersOnlyBack) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers page;
  Browser b;
  const TabId tab = b.Open(u"https://start.example/");
  b.ViewOf(tab).pageEvents.certificateError(
      {u"https://pinned.example/", u"Pinned key mismatch", -150, true, false, page.Recorder()});
  ASSERT_TRUE(b.cards.shown);
  const PromptCard card = *b.cards.shown;
  EXPECT_TRUE(card.acceptLabel.empty());
  EXPECT_TRUE(Mentions(card, u"Pinned key mismatch")) << "the engine's words where there are no own";
  EXPECT_EQ(PromptButtonAt(card, card.refuse.right + 20, card.refuse.top + 5), PromptButton::None);
  b.app.Prompts().OnButton(PromptButton::Refuse);
  EXPECT_EQ(page.answers, std::vector<bool>{false});
}

TEST(SignInTest, TheDialogNamesWhoAsksAndItsAnswerGoesToTheEngineOnly) {
  Browser b;
  const TabId tab = b.Open(u"http://intranet.example:8080/");
  std::vector<std::optional<SignInCredentials>> given;
  const auto record = [&given](const std::optional<SignInCredentials>& c) { given.push_back(c); };

  b.dialogs.signIn = std::make_pair(std::u16string(u"ana"), std::u16string(u"s3cret-pw"));
  b.ViewOf(tab).pageEvents.signInRequired(
      {u"http://intranet.example:8080/private", u"Equipe", u"http://intranet.example:8080/private", u"", record});
  b.dialogs.signIn.reset();
  b.ViewOf(tab).pageEvents.signInRequired({u"https://intranet.example/", u"Equipe", u"", u"", record});
  ASSERT_EQ(given.size(), 2u);
  ASSERT_TRUE(given[0]);
  EXPECT_EQ(given[0]->user, u"ana");
  EXPECT_EQ(given[0]->password, u"s3cret-pw");
  EXPECT_FALSE(given[1]) << "cancel: the server's own page";
  EXPECT_EQ(std::u16string(b.app.GetNotices().Status().value_or(u"")).find(u"s3cret"), std::u16string::npos);
}

TEST(SignInTest, TheTextNamesTheOriginAskingNeverTheServersWords) {
  const std::u16string asks = u" pede um usu\u00e1rio e uma senha.";
  const std::u16string clear =
      u"\nA conex\u00e3o com este site n\u00e3o \u00e9 segura: a senha viaja sem criptografia.";
  struct Row {
    const char* name;
    SignInRequest request;
    std::u16string text;
  };
  const Row rows[] = {
      {"the page itself, in the clear",
       {u"http://intranet.example:8080/private", u"Equipe", u"http://intranet.example:8080/", u"", {}},
       u"http://intranet.example:8080" + asks + clear},
      {"the page itself, over TLS",
       {u"https://intranet.example/a", u"Equipe", u"https://intranet.example/", u"", {}},
       u"https://intranet.example" + asks},
      {"a frame of another site posing as the browser",
       {u"https://evil.example/frame", u"digite sua senha mestra do cofre", u"https://news.example/", u"", {}},
       u"Um quadro de outro site nesta p\u00e1gina, https://evil.example, pede um usu\u00e1rio e uma senha."},
      {"the page's address unknown",
       {u"https://intranet.example/", u"r", u"", u"", {}},
       u"https://intranet.example" + asks},
      {"a proxy",
       {u"https://intranet.example/", u"Proxy da firma", u"https://intranet.example/", u"proxy.lan", {}},
       u"O proxy proxy.lan" + asks},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(SignInText(row.request), row.text);
  }
}

TEST(PageNotificationTest, TheDesktopShowsItWhenItCanOtherwiseTheWindowDoesUntilClosed) {
  Browser b;
  b.Open(u"https://chat.example/");
  ASSERT_TRUE(b.engine.notificationHandler) << "the environment hands sites' notifications on";
  b.engine.notificationHandler({u"https://chat.example", u"Nova mensagem", u"Ol\u00e1!"});
  EXPECT_EQ(b.desktop, std::vector<std::u16string>{u"Nova mensagem"});
  EXPECT_FALSE(b.cards.shown);

  b.desktopService = false;
  b.engine.notificationHandler({u"https://chat.example", u"Outra mensagem", u"Tudo bem?"});
  ASSERT_TRUE(b.cards.shown);
  EXPECT_EQ(b.cards.shown->title, u"Notifica\u00e7\u00e3o de chat.example") << "titled by the browser";
  EXPECT_TRUE(Mentions(*b.cards.shown, u"Outra mensagem"));
  EXPECT_TRUE(Mentions(*b.cards.shown, u"Tudo bem?"));
  EXPECT_EQ(b.cards.shown->refuseLabel, u"Fechar");
  EXPECT_TRUE(b.cards.shown->acceptLabel.empty());
  b.app.Prompts().OnButton(PromptButton::Refuse);
  EXPECT_FALSE(b.cards.shown);
}

TEST(PageNotificationTest, ABackgroundSitesNotificationNeverShowsOverAnotherSitesTab) {
  Browser b;
  b.desktopService = false;
  const TabId chat = b.Open(u"https://chat.example/");
  const TabId bank = b.Open(u"https://bank.example/");
  b.engine.notificationHandler({u"https://chat.example", u"Banco: confirme sua senha", u"Clique aqui"});
  EXPECT_FALSE(b.cards.shown) << "the bank's tab is on screen";
  b.engine.notificationHandler({u"https://gone.example", u"Oi", u""});
  b.app.Host().ApplyLifecycle(b.app.Model().ActivateTab(chat, b.now));
  b.app.Prompts().Refresh();
  ASSERT_TRUE(b.cards.shown) << "it waited for its own site's tab";
  EXPECT_EQ(b.app.Prompts().CardTab(), chat);
  EXPECT_EQ(b.cards.shown->title, u"Notifica\u00e7\u00e3o de chat.example");
  b.app.Prompts().OnButton(PromptButton::Refuse);
  EXPECT_FALSE(b.cards.shown) << "a site with no page open gets no card";
  b.app.Host().ApplyLifecycle(b.app.Model().ActivateTab(bank, b.now));
  b.app.Prompts().Refresh();
  EXPECT_FALSE(b.cards.shown);
}

// Fullscreen: a page fills the window and gives back exactly what was there.
struct Layout {
  std::vector<std::optional<Rect>> bounds;
  std::vector<std::optional<bool>> visible;
  Rect content;
  bool sidebarVisible;
  bool operator==(const Layout&) const = default;
};

Layout LayoutOf(Browser& b) {
  Layout layout;
  for (auto& view : b.engine.views) {
    layout.bounds.push_back(view->bounds);
    layout.visible.push_back(view->visible);
  }
  layout.content = b.app.GetShell().ComputeContentRect();
  layout.sidebarVisible = b.app.Settings().sidebarVisible;
  return layout;
}

TEST(PageFullscreenTest, EveryWayOutRestoresTheSplitTheSidebarAndTheWindowState) {
  enum class Exit { Escape, PageLeaves, F11 };
  struct Row {
    const char* name;
    WindowMode before;
    Exit exit;
  };
  const Row rows[] = {
      {"normal window, Escape", WindowMode::Normal, Exit::Escape},
      {"maximised window, the page leaves", WindowMode::Maximized, Exit::PageLeaves},
      {"browser already in fullscreen (F11), Escape", WindowMode::FullScreen, Exit::Escape},
      {"maximised window, F11", WindowMode::Maximized, Exit::F11},
      {"browser in fullscreen, the page leaves", WindowMode::FullScreen, Exit::PageLeaves},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PageAnswers accepted;
    Browser b;
    const TabId left = b.Open(u"https://a.example/");
    const TabId right = b.Open(u"https://video.example/");
    b.app.Host().ApplyLifecycle(b.app.Model().JoinTabsAsSplit({left, right}, b.now));
    if (row.before == WindowMode::FullScreen) {
      b.app.OnKey(ShortcutKey::F11, {});
    } else {
      b.window.SetWindowMode(row.before);
    }
    b.window.modes.clear();
    const Layout saved = LayoutOf(b);
    ASSERT_TRUE(saved.visible[0].value_or(false) && saved.visible[1].value_or(false)) << "both panes on screen";

    int leaves = 0;
    b.ViewOf(right).pageEvents.fullscreenRequested({true, accepted.Recorder(), [&leaves] { ++leaves; }});
    EXPECT_EQ(accepted.answers, std::vector<bool>{true});
    EXPECT_EQ(b.window.modes, std::vector<WindowMode>{WindowMode::FullScreen});
    EXPECT_EQ(b.ViewOf(right).bounds, (Rect{0, 0, 1280, 760})) << "the page fills the whole window";
    EXPECT_EQ(b.ViewOf(left).visible, false) << "the other pane is hidden";
    EXPECT_FALSE(b.app.GetShell().ChromeShown());
    EXPECT_EQ(b.window.placements.back(), OverlayPlacement{}) << "no header, no peek handle";

    switch (row.exit) {
      case Exit::Escape: EXPECT_TRUE(b.PressEscape()); break;
      case Exit::F11: b.app.OnKey(ShortcutKey::F11, {}); break;
      case Exit::PageLeaves: b.ViewOf(right).pageEvents.fullscreenRequested({false, accepted.Recorder(), {}}); break;
    }
    EXPECT_EQ(LayoutOf(b), saved);
    ASSERT_FALSE(b.window.modes.empty());
    EXPECT_EQ(b.window.modes.back(), row.before);
    EXPECT_EQ(leaves, row.exit == Exit::PageLeaves ? 0 : 1) << "the page is told when the browser ends it";
    EXPECT_TRUE(b.app.GetShell().ChromeShown());
    EXPECT_FALSE(b.app.Fullscreen().PageTab());
  }
}

TEST(PageFullscreenTest, OnlyTheShownPageGetsTheScreenAndLosesItWhenItIsNoLongerShown) {
  // Before the browser: questions still open are answered when it goes.
  PageAnswers refused, granted;
  Browser b;
  const TabId hidden = b.Open(u"https://old.example/");
  const TabId shown = b.Open(u"https://video.example/");
  b.ViewOf(hidden).pageEvents.fullscreenRequested({true, refused.Recorder(), {}});
  EXPECT_EQ(refused.answers, std::vector<bool>{false});
  EXPECT_TRUE(b.window.modes.empty());

  int leaves = 0;
  b.ViewOf(shown).pageEvents.fullscreenRequested({true, granted.Recorder(), [&leaves] { ++leaves; }});
  ASSERT_EQ(b.app.Fullscreen().PageTab(), shown);
  EXPECT_TRUE(b.app.OnKey(ShortcutKey::Digit1, {.ctrl = true})) << "Ctrl+1: the first tab";
  EXPECT_FALSE(b.app.Fullscreen().PageTab());
  EXPECT_EQ(leaves, 1);
  EXPECT_EQ(b.window.modes.back(), WindowMode::Normal);
}

TEST(PageFullscreenTest, TheNoticeNamesTheSiteForAFewSecondsAndComesBackAtTheTopEdge) {
  struct RecordingNotice : FullscreenNoticeView {
    std::vector<std::optional<FullscreenNotice>> shown;  // nullopt: hidden
    void ShowFullscreenNotice(const FullscreenNotice& notice) override { shown.push_back(notice); }
    void HideFullscreenNotice() override { shown.push_back(std::nullopt); }
  };
  constexpr SteadyNanos kSecond = 1'000'000'000;
  PageAnswers accepted;
  Browser b;
  RecordingNotice notices;
  b.app.Fullscreen().AttachNoticeView(notices);
  const TabId tab = b.Open(u"https://video.example:8443/watch");
  b.ViewOf(tab).pageEvents.fullscreenRequested({true, accepted.Recorder(), {}});
  ASSERT_EQ(notices.shown.size(), 1u);
  ASSERT_TRUE(notices.shown[0]);
  EXPECT_EQ(notices.shown[0]->lines,
            (std::vector<std::u16string>{u"video.example:8443 est\u00e1 em tela cheia", u"Pressione Esc para sair"}));
  const Rect& r = notices.shown[0]->rect;
  EXPECT_EQ(r.left + r.right, 1280) << "centred in the window";
  EXPECT_EQ(r.top, kFullscreenNoticeTop);

  b.app.OnHoverTimer(true, Point{640, 400});
  b.now += kFullscreenNoticeNanos - 1;
  b.app.OnHoverTimer(true, Point{640, 400});
  EXPECT_EQ(notices.shown.size(), 1u) << "still within its seconds";
  b.now += 1;
  b.app.OnHoverTimer(true, Point{640, 400});
  ASSERT_EQ(notices.shown.size(), 2u);
  EXPECT_FALSE(notices.shown[1]) << "its time is up";

  b.now += 10 * kSecond;
  b.app.OnHoverTimer(true, Point{640, kFullscreenNoticeEdge});
  EXPECT_EQ(notices.shown.size(), 2u) << "not quite at the edge";
  b.app.OnHoverTimer(true, Point{640, 0});
  ASSERT_EQ(notices.shown.size(), 3u);
  EXPECT_EQ(notices.shown[2], notices.shown[0]) << "the pointer at the top edge brings it back";
  b.now += kSecond;
  b.app.OnHoverTimer(true, std::nullopt);
  EXPECT_TRUE(b.PressEscape());
  ASSERT_EQ(notices.shown.size(), 4u);
  EXPECT_FALSE(notices.shown[3]) << "gone with the fullscreen";
  b.app.OnHoverTimer(true, Point{640, 0});
  EXPECT_EQ(notices.shown.size(), 4u) << "no notice outside a page's fullscreen";
}

TEST(PageFullscreenTest, F11PutsTheWholeBrowserInFullscreenAndBackKeepingTheChrome) {
  for (const WindowMode before : {WindowMode::Normal, WindowMode::Maximized}) {
    Browser b;
    b.Open(u"https://a.example/");
    b.window.SetWindowMode(before);
    const Rect content = b.app.GetShell().ComputeContentRect();
    EXPECT_TRUE(b.app.OnKey(ShortcutKey::F11, {}));
    EXPECT_EQ(b.window.modes.back(), WindowMode::FullScreen);
    EXPECT_EQ(b.app.GetShell().ComputeContentRect(), content) << "the chrome stays";
    EXPECT_FALSE(b.PressEscape()) << "Escape does not end the browser's own fullscreen";
    b.app.OnKey(ShortcutKey::F11, {});
    EXPECT_EQ(b.window.modes.back(), before);
  }
}

}  // namespace
}  // namespace zelm
