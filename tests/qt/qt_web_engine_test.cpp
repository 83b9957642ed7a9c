// The QtWebEngine adapter against real pages on an offscreen display. Every
// page comes from a small HTTP server on 127.0.0.1 inside this process,
// which records each request it receives, so a test can prove that a
// blocked request never arrived.
//
// The engine starts once per process and reads its switches only then, so
// main() starts it the way the browser does: with switches on the command
// line after "--webEngineArgs" and browser arguments given to the first
// environment. BrowserArgumentsAndCommandLineSwitchesReachTheEngine checks
// that both arrived.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "local_http_server.h"
#include "qt/qt_printer_choice.h"
#include "qt/web/engine_switches.h"
#include "qt/web/browser_scheme.h"
#include "qt/web/qt_web_engine.h"
#include "web/ad_blocker.h"
#include "web/cosmetic_query.h"
#include "web/engine.h"
#include "web/page_scripts.h"

namespace zelm {
namespace {

using qttest::LocalHttpServer;
using qttest::Pump;
using qttest::SeenRequest;
using qttest::WaitFor;

// ---------------------------------------------------------------------------
// The local site

struct Resource {
  QByteArray contentType;
  QByteArray body;
  QByteArray extraHeaders;  // complete "Name: value\r\n" lines
};

class TestSite {
 public:
  quint16 Port() const { return http_.Port(); }
  std::u16string Url(const char* path) const {
    return (QStringLiteral("http://127.0.0.1:%1").arg(Port()) + QLatin1String(path))
        .toStdU16String();
  }
  void Serve(const QByteArray& path, Resource resource) { resources_[path] = std::move(resource); }
  void ServeHtml(const QByteArray& path, const QByteArray& html, const QByteArray& headers = {}) {
    Serve(path, {"text/html; charset=utf-8", html, headers});
  }

  const std::vector<SeenRequest>& Requests() const { return http_.Requests(); }
  bool Saw(const QByteArray& path) const {
    for (const SeenRequest& r : Requests())
      if (r.path == path) return true;
    return false;
  }
  bool SawAnyUnder(const QByteArray& prefix) const {
    for (const SeenRequest& r : Requests())
      if (r.path.startsWith(prefix)) return true;
    return false;
  }

 private:
  QByteArray Answer(const SeenRequest& seen) const {
    const auto found = resources_.find(seen.path);
    const bool known = found != resources_.end();
    const Resource resource = known ? found->second : Resource{"text/plain", "not found", {}};
    QByteArray response = known ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    response += "Content-Type: " + resource.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(resource.body.size()) + "\r\n";
    response += "Cache-Control: no-store\r\nConnection: close\r\n";
    response += resource.extraHeaders + "\r\n" + resource.body;
    return response;
  }

  std::map<QByteArray, Resource> resources_;
  LocalHttpServer http_{[this](const SeenRequest& seen) { return Answer(seen); }};
};

TestSite* g_site = nullptr;  // made by main() before the engine starts

// ---------------------------------------------------------------------------
// Fixture: a shown window, environments and controllers on demand

// The page's state events, recorded, beside the events a test adds in
// `extra` (installed again with Install).
struct Recorder {
  std::vector<std::u16string> titles;
  std::vector<std::u16string> sources;
  std::vector<bool> completions;
  std::vector<WebMessage> messages;
  std::vector<std::pair<bool, int>> progress;
  PageEvents extra;
  WebPage* page = nullptr;

  void Attach(WebPage& attached) {
    page = &attached;
    Install();
  }
  void Install() {
    PageEvents events = extra;
    events.titleChanged = [this](const std::u16string& title) { titles.push_back(title); };
    events.urlChanged = [this](const std::u16string& url) { sources.push_back(url); };
    events.loadFinished = [this](bool success) { completions.push_back(success); };
    events.messageReceived = [this](const WebMessage& message) { messages.push_back(message); };
    events.loadProgress = [this](bool loading, std::int32_t percent) { progress.emplace_back(loading, percent); };
    page->SetEvents(std::move(events));
  }
  bool HasTitle(const std::u16string& title) const {
    return std::find(titles.begin(), titles.end(), title) != titles.end();
  }
};

class WebEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(temp_.isValid());
    window_.resize(800, 600);
    window_.show();
  }

  TestSite& Site() { return *g_site; }
  QString Folder(const char* name) const { return temp_.filePath(QLatin1String(name)); }

  std::unique_ptr<WebEnvironment> MakeEnvironment(const QString& folder) {
    std::unique_ptr<WebEnvironment> environment;
    bool done = false;
    EXPECT_TRUE(engine_.CreateEnvironment(folder.toStdString(), std::nullopt,
                                          [&](std::unique_ptr<WebEnvironment> made) {
                                            environment = std::move(made);
                                            done = true;
                                          }));
    EXPECT_TRUE(WaitFor([&] { return done; }));
    return environment;
  }

  // A controller in a new environment under "data", its page's events recorded.
  struct RecordedPage {
    std::unique_ptr<WebEnvironment> environment;
    std::unique_ptr<WebPage> controller;
    Recorder recorder;
    WebPage& View() { return *controller; }
  };
  std::unique_ptr<RecordedPage> OpenRecordedPage() {
    auto page = std::make_unique<RecordedPage>();
    page->environment = MakeEnvironment(Folder("data"));
    if (!page->environment) return nullptr;
    page->controller = MakeController(*page->environment);
    if (!page->controller) return nullptr;
    page->recorder.Attach(page->View());
    return page;
  }

  std::unique_ptr<WebPage> MakeController(WebEnvironment& environment, bool inPrivate = false) {
    std::unique_ptr<WebPage> controller;
    bool done = false;
    environment.CreatePage(&window_, inPrivate, [&](std::unique_ptr<WebPage> made) {
      controller = std::move(made);
      done = true;
    });
    EXPECT_TRUE(WaitFor([&] { return done; }));
    if (controller) {
      controller->SetBounds({0, 0, 800, 600});
      controller->SetVisible(true);
    }
    return controller;
  }

  // Navigates and waits for the navigation's completion.
  bool Load(WebPage& view, Recorder& recorder, const std::u16string& url) {
    const std::size_t before = recorder.completions.size();
    view.Navigate(url);
    return WaitFor([&] { return recorder.completions.size() > before; });
  }

  QList<QWebEngineView*> Views() { return window_.findChildren<QWebEngineView*>(); }

  QTemporaryDir temp_;
  QWidget window_;
  QtWebEngine engine_;
};

// ---------------------------------------------------------------------------
// Pure helpers

TEST(EngineSwitchesTest, BrowserArgumentsJoinTheCommandLineSwitches) {
  struct Case {
    const char* name;
    std::optional<QString> current;
    QStringList program;
    QString switches, expected;
  };
  const Case cases[] = {
      {"nothing before", std::nullopt, {"zelm"}, "--a --b", "--a --b"},
      {"command-line switches are carried",
       std::nullopt,
       {"zelm", "--private", "--webEngineArgs", "--x", "--y=1"},
       "--a",
       "--x --y=1 --a"},
      {"a switch with spaces stays one switch",
       std::nullopt,
       {"zelm", "--webengineargs", "--host-resolver-rules=MAP * 127.0.0.1:8080"},
       "--a",
       "\"--host-resolver-rules=MAP * 127.0.0.1:8080\" --a"},
      {"arguments before the marker are not switches", std::nullopt, {"zelm", "--x"}, "--a", "--a"},
      {"a set variable wins over the command line, as in the engine",
       QString("--v"),
       {"zelm", "--webEngineArgs", "--x"},
       "--a",
       "--v --a"},
      {"an empty variable", QString(""), {"zelm"}, "--a", "--a"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EngineSwitchesVariable(c.current, c.program, c.switches), c.expected) << c.name;
}

// ---------------------------------------------------------------------------
// Environment and controllers

TEST_F(WebEngineTest, EnvironmentAndControllersArriveThroughTheEventLoop) {
  const QString folder = Folder("data");
  std::unique_ptr<WebEnvironment> environment;
  bool called = false;
  ASSERT_TRUE(engine_.CreateEnvironment(folder.toStdString(), std::nullopt,
                                        [&](std::unique_ptr<WebEnvironment> made) {
                                          environment = std::move(made);
                                          called = true;
                                        }));
  EXPECT_FALSE(called) << "completed inside the call";
  ASSERT_TRUE(WaitFor([&] { return called; }));
  ASSERT_NE(environment, nullptr);
  EXPECT_FALSE(QDir(folder).exists()) << "the environment alone must write nothing";

  bool failedCalled = false;
  EXPECT_FALSE(engine_.CreateEnvironment("", std::nullopt,
                                         [&](std::unique_ptr<WebEnvironment>) { failedCalled = true; }));
  Pump(20);
  EXPECT_FALSE(failedCalled) << "a call that failed at once must not complete";

  std::unique_ptr<WebPage> controller;
  bool created = false;
  environment->CreatePage(&window_, false, [&](std::unique_ptr<WebPage> made) {
    controller = std::move(made);
    created = true;
  });
  EXPECT_FALSE(created) << "page completed inside the call";
  ASSERT_TRUE(WaitFor([&] { return created; }));
  ASSERT_NE(controller, nullptr);
  // A hidden page has no view: a view holds a frame of its size for as
  // long as it exists.
  ASSERT_EQ(window_.findChildren<QWebEnginePage*>().size(), 1);
  EXPECT_TRUE(Views().empty());
  controller->SetBounds({10, 20, 310, 220});
  controller->SetVisible(true);
  ASSERT_EQ(Views().size(), 1u);
  EXPECT_EQ(Views()[0]->parentWidget(), &window_);
  EXPECT_EQ(Views()[0]->geometry(), QRect(10, 20, 300, 200));

  // Hidden again, the view goes and the page stays; shown, a new view takes
  // the bounds given meanwhile.
  controller->SetVisible(false);
  ASSERT_TRUE(WaitFor([&] { return Views().empty(); }));
  EXPECT_EQ(window_.findChildren<QWebEnginePage*>().size(), 1);
  controller->SetBounds({0, 0, 400, 300});
  controller->SetVisible(true);
  ASSERT_EQ(Views().size(), 1u);
  EXPECT_EQ(Views()[0]->geometry(), QRect(0, 0, 400, 300));

  std::optional<bool> orphanGotController;
  environment->CreatePage(nullptr, false,
                          [&](std::unique_ptr<WebPage> made) { orphanGotController = made != nullptr; });
  ASSERT_TRUE(WaitFor([&] { return orphanGotController.has_value(); }));
  EXPECT_FALSE(*orphanGotController);
}

TEST_F(WebEngineTest, BrowserArgumentsAndCommandLineSwitchesReachTheEngine) {
  Site().ServeHtml("/mapped.html", "<title>Mapped</title>");
  auto environment = MakeEnvironment(Folder("data"));
  auto controller = MakeController(*environment);
  ASSERT_NE(controller, nullptr);
  Recorder recorder;
  recorder.Attach(*controller);

  // zelm.test resolves only through the host rule main() gave the first
  // environment.
  ASSERT_TRUE(Load(*controller, recorder, u"http://zelm.test/mapped.html"));
  EXPECT_EQ(recorder.completions.back(), true);
  const auto seen = std::find_if(Site().Requests().begin(), Site().Requests().end(),
                                 [](const SeenRequest& r) { return r.path == "/mapped.html"; });
  ASSERT_NE(seen, Site().Requests().end());
  EXPECT_EQ(seen->Header("host"), "zelm.test");

  // The script engine flags come from the command line, as one switch
  // holding a space: split in two, the second flag would be lost and gc()
  // would not exist.
  controller->ExecuteScript(u"document.title = typeof gc;", ScriptWorld::Page);
  EXPECT_TRUE(WaitFor([&] { return controller->Title() == u"function"; }));
}

TEST_F(WebEngineTest, NavigationReportsSourceTitleAndCompletionAndKeepsHistory) {
  Site().ServeHtml("/first.html", "<html><head><title>First page</title></head><body>1</body></html>");
  Site().ServeHtml("/second.html", "<html><head><title>Second page</title></head><body>2</body></html>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  WebPage& view = opened->View();
  Recorder& recorder = opened->recorder;

  view.Navigate(Site().Url("/first.html"));
  EXPECT_TRUE(recorder.sources.empty() && recorder.titles.empty())
      << "an event was raised inside Navigate";
  ASSERT_TRUE(WaitFor([&] { return !recorder.completions.empty(); }));
  EXPECT_TRUE(recorder.completions.back());
  ASSERT_FALSE(recorder.sources.empty());
  EXPECT_EQ(recorder.sources.back(), Site().Url("/first.html"));
  ASSERT_TRUE(WaitFor([&] { return recorder.HasTitle(u"First page"); }));
  EXPECT_EQ(view.Url(), Site().Url("/first.html"));
  EXPECT_EQ(view.Title(), u"First page");
  EXPECT_EQ(view.CanGoBack(), false);

  ASSERT_TRUE(Load(view, recorder, Site().Url("/second.html")));
  ASSERT_TRUE(WaitFor([&] { return view.Title() == u"Second page"; }));
  EXPECT_EQ(view.CanGoBack(), true);
  EXPECT_EQ(view.CanGoForward(), false);

  view.GoBack();
  ASSERT_TRUE(WaitFor([&] { return view.Url() == Site().Url("/first.html"); }));
  ASSERT_TRUE(WaitFor([&] { return view.CanGoForward() == true; }));
  view.GoForward();
  ASSERT_TRUE(WaitFor([&] { return view.Url() == Site().Url("/second.html"); }));

  const std::size_t requestsBefore = Site().Requests().size();
  const std::size_t completionsBefore = recorder.completions.size();
  view.Reload();
  ASSERT_TRUE(WaitFor([&] { return recorder.completions.size() > completionsBefore; }));
  EXPECT_GT(Site().Requests().size(), requestsBefore) << "reload did not fetch the page again";

  // A server that is not there: the navigation completes, unsuccessfully.
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost);
  const quint16 deadPort = closed.serverPort();
  closed.close();
  // Let the reload settle completely, so the next completion is the failure's.
  ASSERT_TRUE(WaitFor([&] { return !Views()[0]->page()->isLoading(); }));
  QElapsedTimer settled;
  settled.start();
  WaitFor([&] { return settled.elapsed() > 200; });
  const std::size_t beforeDead = recorder.completions.size();
  view.Navigate(QStringLiteral("http://127.0.0.1:%1/").arg(deadPort).toStdU16String());
  EXPECT_TRUE(WaitFor([&] {
    return std::find(recorder.completions.begin() + beforeDead, recorder.completions.end(), false) !=
           recorder.completions.end();
  })) << "the navigation to a closed port never reported failure; completions after it: "
      << recorder.completions.size() - beforeDead << ", source " << QString::fromStdU16String(view.Url()).toStdString();
}

// ---------------------------------------------------------------------------
// Request filter

TEST_F(WebEngineTest, FilteredRequestsAreBlockedBeforeTheNetworkOthersPass) {
  Site().ServeHtml("/filtered.html",
                   "<html><head><title>Filtered</title></head><body>"
                   "<img src=\"/ads/banner.png\"><img src=\"/img/ok.png\"></body></html>");
  Site().Serve("/img/ok.png", {"image/png", "x", {}});
  Site().Serve("/ads/banner.png", {"image/png", "x", {}});
  Site().ServeHtml("/ads/page.html", "<title>Ad page</title>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  WebPage& view = opened->View();
  Recorder& recorder = opened->recorder;

  std::vector<std::u16string> reported;
  bool offUiThread = false;
  recorder.extra.requestStarted = [&](WebRequest& request) {
    offUiThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    reported.push_back(request.url);
    request.block = request.url.find(u"/ads/") != std::u16string::npos;
  };
  recorder.Install();

  ASSERT_TRUE(Load(view, recorder, Site().Url("/filtered.html")));
  EXPECT_TRUE(recorder.completions.back());
  ASSERT_TRUE(WaitFor([&] { return Site().Saw("/img/ok.png"); }));
  EXPECT_FALSE(Site().SawAnyUnder("/ads/"));
  EXPECT_FALSE(offUiThread);
  // Every request reaches the browser, the page's own navigation first.
  ASSERT_GE(reported.size(), 3u);
  EXPECT_EQ(reported.front(), Site().Url("/filtered.html"));
  for (const char* path : {"/ads/banner.png", "/img/ok.png"}) {
    EXPECT_NE(std::find(reported.begin(), reported.end(), Site().Url(path)), reported.end()) << path;
  }

  // A blocked top-level navigation fails and never leaves the process.
  ASSERT_TRUE(Load(view, recorder, Site().Url("/ads/page.html")));
  EXPECT_FALSE(recorder.completions.back());
  EXPECT_FALSE(Site().SawAnyUnder("/ads/"));
  EXPECT_NE(std::find(reported.begin(), reported.end(), Site().Url("/ads/page.html")), reported.end());
}

// ---------------------------------------------------------------------------
// Scripts and messages

TEST_F(WebEngineTest, OnlyTheIsolatedWorldCanPostMessages) {
  Site().ServeHtml("/messages.html",
                   "<html><head><title>Messages</title><script>"
                   "try { window.chrome.webview.postMessage('from page markup'); } catch (e) {}"
                   "try { qt.webChannelTransport.send('{}'); } catch (e) {}"
                   "</script></head><body>m</body></html>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  WebPage& view = opened->View();
  Recorder& recorder = opened->recorder;

  // Posted at document creation, before the channel can have connected.
  view.AddDocumentScript(
      u"window.chrome.webview.postMessage('early');"
      u"window.chrome.webview.postMessage({not: 'text'});",
      ScriptWorld::Isolated, ScriptFrames::TopOnly);
  view.AddDocumentScript(u"try { window.chrome.webview.postMessage('from page world'); } catch (e) {}",
                         ScriptWorld::Page, ScriptFrames::TopOnly);

  ASSERT_TRUE(Load(view, recorder, Site().Url("/messages.html")));
  view.ExecuteScript(
      u"document.title = [typeof window.qt, typeof (window.chrome && window.chrome.webview)].join();",
      ScriptWorld::Page);
  ASSERT_TRUE(WaitFor([&] { return view.Title() == u"undefined,undefined"; }))
      << "the page world can see the message channel: " << QString::fromStdU16String(view.Title()).toStdString();

  // Whatever the page could have posted would have arrived before this.
  view.ExecuteScript(u"window.chrome.webview.postMessage('last');", ScriptWorld::Isolated);
  ASSERT_TRUE(WaitFor([&] {
    return !recorder.messages.empty() && recorder.messages.back().text == u"last";
  }));
  ASSERT_EQ(recorder.messages.size(), 3u);
  EXPECT_EQ(recorder.messages[0].text, u"early");
  EXPECT_EQ(recorder.messages[1].text, std::nullopt);

  // The bridge comes back in every new document.
  recorder.messages.clear();
  ASSERT_TRUE(Load(view, recorder, Site().Url("/messages.html")));
  ASSERT_TRUE(WaitFor([&] { return recorder.messages.size() >= 2; }));
  EXPECT_EQ(recorder.messages[0].text, u"early");
}

TEST_F(WebEngineTest, ScriptsRunInTheWorldTheyName) {
  Site().ServeHtml("/globals.html",
                   "<html><head><title>Globals</title>"
                   "<script>var pageSecret = 'p';</script></head><body>g</body></html>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  WebPage& view = opened->View();
  Recorder& recorder = opened->recorder;
  view.AddDocumentScript(u"window.earlyPage = 1;", ScriptWorld::Page, ScriptFrames::TopOnly);
  view.AddDocumentScript(u"window.earlyIsolated = 1;", ScriptWorld::Isolated, ScriptFrames::TopOnly);
  ASSERT_TRUE(Load(view, recorder, Site().Url("/globals.html")));

  // Both worlds share the document (the title), not the globals.
  const std::u16string probe =
      u"document.title = [typeof pageSecret, typeof earlyPage, typeof earlyIsolated].join();";
  view.ExecuteScript(probe, ScriptWorld::Page);
  EXPECT_TRUE(WaitFor([&] { return view.Title() == u"string,number,undefined"; }))
      << "page world saw: " << QString::fromStdU16String(view.Title()).toStdString();
  view.ExecuteScript(probe, ScriptWorld::Isolated);
  EXPECT_TRUE(WaitFor([&] { return view.Title() == u"undefined,undefined,number"; }))
      << "isolated world saw: " << QString::fromStdU16String(view.Title()).toStdString();
}

// Element hiding in the real engine: the frame script runs in the
// isolated world of every frame, a cross-origin one included, asks the
// browser's scheme past a policy that allows no requests, and hides with a
// style sheet that is no element of the page; a page that drops the sheet
// gets it back at its next change.
TEST_F(WebEngineTest, ElementHidingReachesEveryFrameWithASheetThePageDoesNotHold) {
  // A frame address too long for a question, and a name too long for a
  // rule in the same batch (85 characters of three UTF-8 bytes
  // each), cost nothing else its hiding.
  const QByteArray framePath = "/hiding-frame.html?q=" + QByteArray(17000, 'x');
  const QByteArray longName = QString(85, QChar(0x8272)).toUtf8();
  const QByteArray policy =
      "Content-Security-Policy: default-src 'self' 'unsafe-inline'; frame-src http://zelm.test; "
      "connect-src 'none'\r\n";
  Site().ServeHtml(
      "/hiding.html",
      "<html><head><title>Hiding</title></head><body>"
      "<div class='ad-banner' id='a'>ad</div><div class='host-ad' id='b'>x</div>"
      "<div class='keep' id='c'>keep</div>"
      "<iframe src='http://zelm.test" +
          framePath +
          "'></iframe>"
          "<script>window.addEventListener('message', function (e) {"
          "  if (typeof e.data === 'string' && e.data.indexOf('frame:') === 0) window.frameSays = e.data; });"
          "</script></body></html>",
      policy);
  Site().ServeHtml(
      framePath,
      "<html><head><meta charset='utf-8'></head><body><div class='" + longName +
          "'>long</div><div class='ad-banner' id='a'>ad</div><div class='frame-ad' id='b'>f</div>"
          "<div class='keep' id='c'>k</div><script>"
          "setTimeout(function () { document.body.insertAdjacentHTML('beforeend',"
          "  '<div class=\"ad-banner\" id=\"late\">late</div>'); }, 30);"
          "var tries = 0; (function check() {"
          "  var d = function (id) { var e = document.getElementById(id); return e ? getComputedStyle(e).display : "
          "'-'; };"
          "  var state = [d('a'), d('b'), d('c'), d('late'), document.querySelectorAll('style').length].join();"
          "  if (state === 'none,none,block,none,0' || ++tries > 200) { top.postMessage('frame:' + state, '*'); "
          "return; }"
          "  setTimeout(check, 20); })();"
          "</script></body></html>");
  AdBlocker blocker;
  blocker.LoadCustomListText("##.ad-banner\n127.0.0.1##.host-ad\nzelm.test##.frame-ad\n");
  const std::u16string token = NewCosmeticToken();
  std::vector<std::u16string> asked;
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  opened->environment->SetBrowserSchemeHandler([&](std::u16string_view url) -> std::optional<std::string> {
    asked.emplace_back(url);
    const std::optional<CosmeticQuestion> question = ParseCosmeticQuestion(url, token);
    if (!question) return std::nullopt;
    const std::vector<std::string_view> classes(question->classes.begin(), question->classes.end());
    const std::vector<std::string_view> ids(question->ids.begin(), question->ids.end());
    return blocker.CosmeticSelectors(question->frameUrl, question->first, classes, ids, {});
  });
  WebPage& view = opened->View();
  view.AddDocumentScript(CosmeticFrameScript(token), ScriptWorld::Isolated, ScriptFrames::All);
  ASSERT_TRUE(Load(view, opened->recorder, Site().Url("/hiding.html")));

  const std::u16string probe =
      u"document.title = [getComputedStyle(document.getElementById('a')).display,"
      u" getComputedStyle(document.getElementById('b')).display, "
      u"getComputedStyle(document.getElementById('c')).display,"
      u" document.querySelectorAll('style').length, document.styleSheets.length, window.frameSays || '',"
      u" performance.getEntriesByType('resource').some(function (e) { return e.name.indexOf('zelm') === 0; })].join(' "
      u"');";
  const std::u16string hidden = u"none none block 0 0 frame:none,none,block,none,0 false";
  EXPECT_TRUE(WaitFor([&] {
    view.ExecuteScript(probe, ScriptWorld::Page);
    Pump(20);
    return view.Title() == hidden;
  })) << QString::fromStdU16String(view.Title()).toStdString()
      << " after " << asked.size() << " questions"
      << (asked.empty() ? std::string() : " first " + QString::fromStdU16String(asked[0]).toStdString());
  EXPECT_TRUE(std::all_of(asked.begin(), asked.end(), [](const std::u16string& url) {
    return url.starts_with(kCosmeticScheme);
  })) << "the handler hears only its own scheme";

  // The page takes the sheet away; its next change brings it back.
  view.ExecuteScript(u"document.adoptedStyleSheets = []; document.body.appendChild(document.createElement('p'));",
                     ScriptWorld::Page);
  EXPECT_TRUE(WaitFor([&] {
    view.ExecuteScript(probe, ScriptWorld::Page);
    Pump(20);
    return view.Title() == hidden;
  })) << QString::fromStdU16String(view.Title()).toStdString();
}

// ---------------------------------------------------------------------------
// Suspension, visibility and closing

TEST_F(WebEngineTest, OnlyAHiddenViewCanBeSuspended) {
  Site().ServeHtml("/sleep.html", "<title>Sleep</title>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  WebPage& view = opened->View();
  Recorder& recorder = opened->recorder;
  ASSERT_TRUE(Load(view, recorder, Site().Url("/sleep.html")));
  ASSERT_EQ(Views().size(), 1u);
  QWebEnginePage* page = Views()[0]->page();
  auto trySuspend = [&] {
    std::optional<bool> result;
    view.Freeze([&](bool frozen) { result = frozen; });
    EXPECT_FALSE(result.has_value()) << "completed inside the call";
    EXPECT_TRUE(WaitFor([&] { return result.has_value(); }));
    return result.value_or(false);
  };
  using State = QWebEnginePage::LifecycleState;

  EXPECT_FALSE(trySuspend()) << "a visible view was suspended";
  EXPECT_EQ(page->lifecycleState(), State::Active);

  opened->controller->SetVisible(false);
  EXPECT_TRUE(trySuspend());
  EXPECT_EQ(page->lifecycleState(), State::Frozen);
  view.Thaw();
  EXPECT_EQ(page->lifecycleState(), State::Active);

  // Showing a suspended view wakes it as well.
  EXPECT_TRUE(trySuspend());
  opened->controller->SetVisible(true);
  EXPECT_EQ(page->lifecycleState(), State::Active);
  view.ExecuteScript(u"document.title = 'awake';", ScriptWorld::Page);
  EXPECT_TRUE(WaitFor([&] { return view.Title() == u"awake"; }));
}

TEST_F(WebEngineTest, CloseRemovesTheViewWhileReleasingOnlyDetaches) {
  Site().ServeHtml("/close.html", "<title>Close</title>");
  Site().ServeHtml("/late.html", "<title>Late</title>");
  auto environment = MakeEnvironment(Folder("data"));
  auto closed = MakeController(*environment);
  auto released = MakeController(*environment);
  ASSERT_NE(closed, nullptr);
  ASSERT_NE(released, nullptr);
  ASSERT_EQ(Views().size(), 2u);
  Recorder closedEvents, releasedEvents;
  closedEvents.Attach(*closed);
  releasedEvents.Attach(*released);
  ASSERT_TRUE(Load(*closed, closedEvents, Site().Url("/close.html")));
  const std::size_t closedEventCount = closedEvents.sources.size() + closedEvents.titles.size();

  // Which view belongs to which controller: the closed one shows /close.html.
  QWebEngineView* a = Views()[0];
  QWebEngineView* b = Views()[1];
  QPointer<QWebEngineView> closedView = a->url().path() == QLatin1String("/close.html") ? a : b;
  QPointer<QWebEngineView> releasedView = closedView == a ? b : a;
  QPointer<QWebEnginePage> closedPage = closedView->page();

  closed->Close();
  ASSERT_TRUE(WaitFor([&] { return closedView.isNull() && closedPage.isNull(); }));
  EXPECT_EQ(closed->Url(), u"");
  closed->Navigate(Site().Url("/close.html"));  // a closed page ignores calls
  Pump(50);
  EXPECT_EQ(closedEvents.sources.size() + closedEvents.titles.size(), closedEventCount);
  closed.reset();

  // Released without Close: the view stays in the window and keeps
  // loading, but nothing reaches the handlers any more.
  released->Navigate(Site().Url("/late.html"));
  released.reset();
  bool loaded = false;
  QObject::connect(releasedView->page(), &QWebEnginePage::loadFinished, [&] { loaded = true; });
  ASSERT_TRUE(WaitFor([&] { return loaded; }));
  Pump(50);
  EXPECT_FALSE(releasedView.isNull());
  EXPECT_EQ(Views().size(), 1u);
  EXPECT_TRUE(releasedEvents.completions.empty());
  EXPECT_TRUE(releasedEvents.titles.empty());
}

// ---------------------------------------------------------------------------
// Private browsing

TEST_F(WebEngineTest, InPrivateControllerKeepsNothingUnderTheUserDataFolder) {
  Site().ServeHtml("/storage.html",
                   "<html><head><title>Storage</title><script>"
                   "localStorage.setItem('k', 'v');"
                   "document.cookie = 'script=1; max-age=3600';"
                   "document.title = 'stored ' + localStorage.getItem('k');"
                   "</script></head><body>s</body></html>",
                   "Set-Cookie: server=1; Max-Age=3600; Path=/\r\n");

  auto browse = [&](const QString& folder, bool inPrivate, bool* offTheRecord) {
    auto environment = MakeEnvironment(folder);
    auto controller = MakeController(*environment, inPrivate);
    ASSERT_NE(controller, nullptr);
    Recorder recorder;
    recorder.Attach(*controller);
    ASSERT_TRUE(Load(*controller, recorder, Site().Url("/storage.html")));
    ASSERT_TRUE(WaitFor([&] { return controller->Title() == u"stored v"; }));
    ASSERT_EQ(Views().size(), 1u);
    *offTheRecord = Views()[0]->page()->profile()->isOffTheRecord();
    controller->Close();
    controller.reset();
    environment.reset();
    ASSERT_TRUE(WaitFor([&] { return Views().empty(); }));
    Pump(100);
  };

  const QString privateFolder = Folder("private");
  bool offTheRecord = false;
  browse(privateFolder, true, &offTheRecord);
  EXPECT_TRUE(offTheRecord);
  EXPECT_FALSE(QDir(privateFolder).exists()) << "a private window wrote under the folder";

  // The same browsing without in-private mode does keep data there.
  const QString normalFolder = Folder("normal");
  browse(normalFolder, false, &offTheRecord);
  EXPECT_FALSE(offTheRecord);
  EXPECT_FALSE(QDir(normalFolder).isEmpty());
}

// ---------------------------------------------------------------------------
// Page tools

TEST_F(WebEngineTest, APermissionRequestReachesTheBrowserAndItsAnswerReachesThePage) {
  Site().ServeHtml("/geo.html", R"(<html><head><title>asking</title></head><body><script>
navigator.geolocation.getCurrentPosition(function () { document.title = "allowed"; },
    function (e) { document.title = "refused " + e.code; });
</script></body></html>)");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  std::vector<PermissionRequest> requests;
  opened->recorder.extra.permissionRequested = [&requests](PermissionRequest request) {
    requests.push_back(std::move(request));
  };
  opened->recorder.Install();
  opened->View().Navigate(Site().Url("/geo.html"));
  ASSERT_TRUE(WaitFor([&] { return !requests.empty(); })) << "the page's request never arrived";
  EXPECT_EQ(requests[0].permission, SitePermission::Geolocation);
  EXPECT_EQ(requests[0].origin, QStringLiteral("http://127.0.0.1:%1").arg(Site().Port()).toStdU16String());
  EXPECT_FALSE(opened->recorder.HasTitle(u"refused 1")) << "the page waits for the answer";
  requests[0].answer(false);
  EXPECT_TRUE(WaitFor([&] { return opened->recorder.HasTitle(u"refused 1"); }))
      << "the refusal did not reach the page as PERMISSION_DENIED";
}

TEST_F(WebEngineTest, FindZoomProgressAndFilesWorkOnARealPage) {
  Site().ServeHtml("/tools.html",
                   "<html><head><title>Tools page</title></head><body>"
                   "<p>Zelmword one</p><p>zelmword two</p><p>ZELMWORD three</p>"
                   "<script>setInterval(function () { document.title = 'dpr ' + devicePixelRatio.toFixed(2); },"
                   " 100);</script></body></html>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  int printRequests = 0;
  opened->recorder.extra.printRequested = [&printRequests] { ++printRequests; };
  opened->recorder.Install();
  WebPage& view = opened->View();
  const std::vector<std::pair<bool, int>>& progress = opened->recorder.progress;
  ASSERT_TRUE(Load(view, opened->recorder, Site().Url("/tools.html")));
  // The page's own window.print() reaches the browser, which decides.
  view.ExecuteScript(u"window.print()", ScriptWorld::Page);
  EXPECT_TRUE(WaitFor([&] { return printRequests == 1; })) << "window.print() was not reported";
  ASSERT_TRUE(WaitFor([&] { return !progress.empty() && !progress.back().first; }));
  EXPECT_TRUE(progress.front().first) << "the load was not reported as started";
  EXPECT_EQ(progress.back().second, 100);

  std::vector<FindResult> found;
  view.FindText(u"zelmword", false, [&](const FindResult& r) { found.push_back(r); });
  EXPECT_TRUE(found.empty()) << "the answer came inside the call";
  ASSERT_TRUE(WaitFor([&] { return found.size() == 1; }));
  EXPECT_EQ(found[0], (FindResult{1, 3})) << "matches ignore case";
  view.FindText(u"zelmword", false, [&](const FindResult& r) { found.push_back(r); });
  ASSERT_TRUE(WaitFor([&] { return found.size() == 2; }));
  EXPECT_EQ(found[1].activeMatch, 2);
  view.FindText(u"zelmword", true, [&](const FindResult& r) { found.push_back(r); });
  ASSERT_TRUE(WaitFor([&] { return found.size() == 3; }));
  EXPECT_EQ(found[2].activeMatch, 1);
  view.FindText(u"", false, nullptr);

  view.SetZoomFactor(1.25);
  EXPECT_TRUE(WaitFor([&] { return view.Title() == u"dpr 1.25"; }));

  std::optional<bool> pdfWritten, pageWritten;
  const std::string pdf = Folder("page.pdf").toStdString();
  view.Print({pdf, nullptr}, [&](bool written) { pdfWritten = written; });
  ASSERT_TRUE(WaitFor([&] { return pdfWritten.has_value(); }));
  EXPECT_TRUE(*pdfWritten);
  EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 0);
  // The print dialog's page setup goes with a PDF too.
  auto choice = std::make_shared<QtPrinterChoice>();
  choice->printer.setPageOrientation(QPageLayout::Landscape);
  const std::string landscape = Folder("landscape.pdf").toStdString();
  pdfWritten.reset();
  view.Print({landscape, choice}, [&](bool written) { pdfWritten = written; });
  ASSERT_TRUE(WaitFor([&] { return pdfWritten.has_value(); }));
  EXPECT_TRUE(*pdfWritten);
  QFile landscapeFile(QString::fromStdString(landscape));
  ASSERT_TRUE(landscapeFile.open(QIODevice::ReadOnly));
  EXPECT_TRUE(landscapeFile.read(5) == "%PDF-");
  // On paper (a PDF printer stands in for one here): a page hidden while it
  // prints still finishes, and takes the next print.
  view.SetBounds({0, 0, 400, 300});
  for (const bool hiddenMeanwhile : {true, false}) {
    SCOPED_TRACE(hiddenMeanwhile ? "hidden while printing" : "the next print");
    view.SetVisible(true);
    auto paper = std::make_shared<QtPrinterChoice>();
    paper->printer.setOutputFormat(QPrinter::PdfFormat);
    const QString sheet = Folder(hiddenMeanwhile ? "paper-hidden.pdf" : "paper-next.pdf");
    paper->printer.setOutputFileName(sheet);
    std::optional<bool> printed;
    view.Print({"", paper}, [&](bool done) { printed = done; });
    if (hiddenMeanwhile) view.SetVisible(false);
    ASSERT_TRUE(WaitFor([&] { return printed.has_value(); })) << "the print never ended";
    EXPECT_TRUE(*printed);
    EXPECT_GT(QFileInfo(sheet).size(), 0);
  }
  // Each save format: the complete page with its resource folder, the HTML
  // alone, or one MHTML file.
  const struct {
    SavePageFormat format;
    const char* name;
    const char* holds;
  } formats[] = {{SavePageFormat::Complete, "page.html", "three"},
                 {SavePageFormat::HtmlOnly, "only.html", "three"},
                 {SavePageFormat::SingleFile, "one.mhtml", "MIME-Version"}};
  for (const auto& f : formats) {
    SCOPED_TRACE(f.name);
    pageWritten.reset();
    view.SavePage(Folder(f.name).toStdString(), f.format, [&](bool written) { pageWritten = written; });
    ASSERT_TRUE(WaitFor([&] { return pageWritten.has_value(); }));
    EXPECT_TRUE(*pageWritten);
    QFile saved(Folder(f.name));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(f.holds));
  }
  EXPECT_FALSE(QFileInfo::exists(Folder("only_files"))) << "the HTML alone brings no resource folder";
}

// ---------------------------------------------------------------------------
// Downloads

// What the page's download event received; each transfer is accepted
// into the next of `paths` (the engine takes an answer only inside the
// event), the progress of the newest one recorded.
struct DownloadRecorder {
  std::vector<std::unique_ptr<DownloadTransfer>> transfers;
  std::vector<std::string> paths;
  std::vector<TransferProgress> progress;
  bool accepting = false;
  void Attach(Recorder& recorder) {
    recorder.extra.downloadRequested = [this](std::unique_ptr<DownloadTransfer> transfer) {
      if (transfers.size() < paths.size()) {
        progress.clear();
        accepting = true;
        transfer->Accept(paths[transfers.size()], [this](const TransferProgress& p) {
          EXPECT_FALSE(accepting) << "progress came from inside Accept";
          progress.push_back(p);
        });
        accepting = false;
      }
      transfers.push_back(std::move(transfer));
    };
    recorder.Install();
  }
  std::optional<TransferState> WaitForEnd() {
    if (!WaitFor([&] { return !progress.empty() && progress.back().state != TransferState::Running; })) {
      return std::nullopt;
    }
    return progress.back().state;
  }
};

TEST_F(WebEngineTest, DownloadsOfAPageStreamToTheAcceptedPathAndSavePageIsOneOfThem) {
  QByteArray body;
  for (unsigned i = 0; i < 300000; ++i) body += static_cast<char>((i * 7919u) >> 3);
  Site().Serve("/report.bin", {"application/octet-stream", body,
                               "Content-Disposition: attachment; filename=\"../relat\xc3\xb3rio.bin\"\r\n"});
  Site().ServeHtml("/page.html", "<html><head><title>Saved page</title></head><body><p>Salva inteira</p></body></html>");
  auto opened = OpenRecordedPage();
  ASSERT_NE(opened, nullptr);
  WebPage& view = opened->View();
  DownloadRecorder downloads;
  const QString partial = Folder("downloads/relatorio.bin.part");
  ASSERT_TRUE(QDir().mkpath(Folder("downloads")));
  downloads.paths = {partial.toStdString(), Folder("downloads/saved.mhtml.part").toStdString()};
  downloads.Attach(opened->recorder);
  ASSERT_TRUE(Load(view, opened->recorder, Site().Url("/page.html")));

  view.Navigate(Site().Url("/report.bin"));
  ASSERT_TRUE(WaitFor([&] { return downloads.transfers.size() == 1; }));
  DownloadTransfer& file = *downloads.transfers.back();
  EXPECT_EQ(file.Url(), Site().Url("/report.bin"));
  // The engine's own reading of the header; the core cleans it.
  EXPECT_NE(file.SuggestedName().find(u"relat\u00f3rio.bin"), std::u16string::npos);
  EXPECT_EQ(downloads.WaitForEnd(), TransferState::Completed);
  EXPECT_EQ(downloads.progress.back().received, body.size());
  EXPECT_EQ(downloads.progress.back().total, body.size());
  QFile written(partial);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.readAll() == body) << "the file differs from what the server sent";
  EXPECT_EQ(QDir(Folder("downloads")).entryList(QDir::Files), QStringList{"relatorio.bin.part"})
      << "the engine wrote nothing else beside it";

  // The page menu's "Salvar página" arrives as a download of its own, one
  // file; the browser's own Ctrl+S does not.
  QWebEnginePage* page = Views().front()->page();
  page->triggerAction(QWebEnginePage::SavePage);
  ASSERT_TRUE(WaitFor([&] { return downloads.transfers.size() == 2; }));
  EXPECT_EQ(downloads.WaitForEnd(), TransferState::Completed);
  QFile saved(Folder("downloads/saved.mhtml.part"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_TRUE(saved.readAll().contains("Salva inteira"));
  std::optional<bool> pageWritten;
  view.SavePage(Folder("ctrl-s.html").toStdString(), SavePageFormat::Complete,
                [&](bool written) { pageWritten = written; });
  ASSERT_TRUE(WaitFor([&] { return pageWritten.has_value(); }));
  EXPECT_TRUE(*pageWritten);
  EXPECT_EQ(downloads.transfers.size(), 2u);

  // Retry asks the same page again: a new transfer of the same address
  // (left unaccepted, so the engine drops it).
  ASSERT_TRUE(downloads.transfers.front()->Restart());
  ASSERT_TRUE(WaitFor([&] { return downloads.transfers.size() == 3; }));
  EXPECT_EQ(downloads.transfers.back()->Url(), Site().Url("/report.bin"));
  EXPECT_EQ(QDir(Folder("downloads")).entryList(QDir::Files),
            (QStringList{"relatorio.bin.part", "saved.mhtml.part"}));
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  // The engine reads its switches from this variable instead of the command
  // line when it is set: start from a clean slate.
  qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  std::vector<char*> arguments(argv, argv + argc);
  char marker[] = "--webEngineArgs";
  char scriptFlags[] = "--js-flags=--stack-size=900 --expose-gc";
  arguments.push_back(marker);
  arguments.push_back(scriptFlags);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);
  zelm::RegisterBrowserSchemes();
  QApplication app(count, arguments.data());

  zelm::TestSite site;
  zelm::g_site = &site;
  zelm::EnvironmentOptions options;
  options.additionalBrowserArguments =
      QStringLiteral("--host-resolver-rules=\"MAP zelm.test 127.0.0.1:%1\" --disable-extensions")
          .arg(site.Port())
          .toStdU16String();
  QTemporaryDir firstFolder;
  zelm::QtWebEngine engine;
  if (!engine.CreateEnvironment(firstFolder.path().toStdString(), options,
                                [](std::unique_ptr<zelm::WebEnvironment>) {}))
    return 2;

  const int result = RUN_ALL_TESTS();
  zelm::g_site = nullptr;
  return result;
}
