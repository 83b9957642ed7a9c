// What element hiding costs a frame, in the real engine with the real
// lists: a page of 60 frames from 12 sites, each frame with 400 elements
// whose classes and ids are drawn from the lists' generic rules and from
// random names, loaded through the browser's engine adapter, frame script
// and scheme, with the lists the browser loads (built-in list, EasyList,
// EasyPrivacy).
//   - at document start: the time the frame script takes in each frame
//     (median and 90th percentile; the engine's clock there is coarsened
//     to 0.1 ms), and in the top page, which waits for its host's rules;
//   - until the first answer is applied: from the frame script's start to
//     the moment the browser's first answer (the frame's host rules) is in
//     its sheet, with the box of the frame's site rule hidden;
//   - memory: the renderers' private memory with the script against the
//     same page without it, per frame (median of the rounds).
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/zelm_cosmetic_frames [ROUNDS [FRAMES]]
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../tests/qt/local_http_server.h"
#include "qt/web/browser_scheme.h"
#include "qt/web/qt_web_engine.h"
#include "web/ad_blocker.h"
#include "web/builtin_filters.h"
#include "web/cosmetic_query.h"
#include "web/filter_list_file.h"
#include "web/page_scripts.h"

namespace zelm {
namespace {

using qttest::LocalHttpServer;
using qttest::Pump;
using qttest::SeenRequest;
using qttest::WaitFor;

int kFrames = 60;
constexpr int kSites = 12, kElements = 400;
const char* const kListFolder = "/usr/share/chromium/extensions/ublock-origin/assets/thirdparties/easylist/";

std::vector<std::string> GenericNames(const char* kind) {
  std::vector<std::string> names;
  const std::regex simple(std::string("^##") + kind + "([A-Za-z][\\w-]*)$");
  for (const char* list : {"easylist.txt", "easyprivacy.txt"}) {
    std::ifstream in(std::string(kListFolder) + list);
    std::string line;
    std::smatch m;
    while (std::getline(in, line)) {
      if (std::regex_match(line, m, simple)) names.push_back(m[1]);
    }
  }
  return names;
}

// A frame's document: its elements, a box its site's rule hides, and a
// report to the top page once that box is hidden (or it gives up).
std::string FrameHtml(int frame, const std::vector<std::string>& classes, const std::vector<std::string>& ids) {
  std::mt19937 random(static_cast<unsigned>(frame));
  const auto word = [&random] {
    std::string w(1, static_cast<char>('a' + random() % 26));
    for (int i = 0, n = 3 + static_cast<int>(random() % 8); i < n; ++i)
      w += "abcdefghijklmnopqrstuvwxyz-0123456789"[random() % 37];
    return w;
  };
  std::ostringstream html;
  html << "<html><body><div class='zelm-bench-box' id='box'>box</div>";
  for (int i = 0; i < kElements; ++i) {
    html << "<div class='" << (random() % 10 == 0 ? classes[random() % classes.size()] : word()) << " " << word()
         << "'";
    if (random() % 8 == 0) html << " id='" << (random() % 4 == 0 ? ids[random() % ids.size()] : word()) << i << "'";
    html << "><a href='https://site" << random() % 50 << ".example/p/" << word() << "'>t</a></div>";
  }
  html << "</body></html>";
  return html.str();
}

// Isolated-world scripts around the frame script: the clock before and
// after it, and the report.
// The first answer of the frame's scheme is applied in its load handler:
// a listener added when the request is sent runs right after it.
const char16_t kBefore[] =
    uR"JS(window.__zelmT0 = performance.now();
(function () {
  var send = XMLHttpRequest.prototype.send;
  XMLHttpRequest.prototype.send = function () {
    var request = this;
    if (!window.__zelmAnswered) {
      request.addEventListener('load', function () {
        if (window.__zelmAnswered) return;
        window.__zelmAnswered = performance.now() - window.__zelmT0;
        if (window.__zelmOnAnswer) window.__zelmOnAnswer();
      });
    }
    return send.apply(this, arguments);
  };
})();
)JS";
const char16_t kAfter[] =
    uR"JS((function () {
  var t1 = performance.now();
  if (window === window.top) {
    window.__zelmTopCost = t1 - window.__zelmT0;
    return;
  }
  var start = window.__zelmT0;
  var reported = false;
  function report(hiddenAt) {
    if (reported) return;
    reported = true;
    var sheets = document.adoptedStyleSheets, rules = 0, bytes = 0;
    for (var i = 0; i < sheets.length; ++i) {
      for (var k = 0; k < sheets[i].cssRules.length; ++k) { ++rules; bytes += sheets[i].cssRules[k].cssText.length; }
    }
    window.top.postMessage('zelm-bench ' + (t1 - start) + ' ' + hiddenAt + ' ' + rules + ' ' + bytes, '*');
  }
  // Without the frame script there is nothing to wait for.
  if (!window.__zelmCosmetic) {
    document.addEventListener('DOMContentLoaded', function () { report(-1); });
    return;
  }
  // The box of the frame's site rule is hidden once the first answer is in
  // (its host's rules come in the first one); the answer may come before
  // the box exists.
  function check() {
    var box = document.getElementById('box');
    if (!box || window.__zelmAnswered === undefined) return false;
    report(getComputedStyle(box).display === 'none' ? window.__zelmAnswered : -1);
    return true;
  }
  window.__zelmOnAnswer = check;
  document.addEventListener('DOMContentLoaded', check);
  setTimeout(function () { if (!check()) report(-1); }, 20000);
})();
)JS";
const char16_t kCollector[] =
    uR"JS((function () {
  if (window !== window.top) return;
  var seen = [];
  window.addEventListener('message', function (e) {
    if (typeof e.data !== 'string' || e.data.indexOf('zelm-bench ') !== 0) return;
    seen.push(e.data.slice(11));
    document.title = 'frames ' + seen.length + ' ' + window.__zelmTopCost + ' ' + seen.join(';');
  });
})();
)JS";

// Private memory of the engine's renderers: RssAnon of every
// QtWebEngineProcess with "--type=renderer".
long RendererPrivateKiB() {
  long total = 0;
  for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
    bool number = false;
    entry.toInt(&number);
    if (!number) continue;
    std::ifstream cmdline(("/proc/" + entry + "/cmdline").toStdString());
    std::string command((std::istreambuf_iterator<char>(cmdline)), {});
    if (command.find("--type=renderer") == std::string::npos) continue;
    std::ifstream status(("/proc/" + entry + "/status").toStdString());
    std::string line;
    while (std::getline(status, line)) {
      if (line.starts_with("RssAnon:")) total += std::stol(line.substr(8));
    }
  }
  return total;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(fraction * (values.size() - 1) + 0.5))];
}

int Run(int rounds) {
  const std::vector<std::string> classes = GenericNames("\\."), ids = GenericNames("#");
  if (classes.empty() || ids.empty()) {
    std::fprintf(stderr, "EasyList not found in %s\n", kListFolder);
    return 2;
  }
  // The lists as the browser loads them, and every frame's site named by a
  // rule of its own.
  FilterEngineBuilder builder;
  AddBuiltInLists(builder);
  for (const char* list : {"easylist.txt", "easyprivacy.txt"}) {
    LargeText text;
    if (!ReadFilterListFile(std::string(kListFolder) + list, FollowLinks::No, text)) return 2;
    builder.AddList(text);
  }
  std::string own;
  for (int site = 0; site < kSites; ++site) own += "frame" + std::to_string(site) + ".example##.zelm-bench-box\n";
  builder.AddList(own);
  AdBlocker blocker;
  blocker.SetLists(builder.Build());

  std::vector<std::string> frames;
  for (int i = 0; i < kFrames; ++i) frames.push_back(FrameHtml(i, classes, ids));
  LocalHttpServer server([&frames](const SeenRequest& seen) {
    QByteArray body;
    if (seen.path == "/") {
      body = "<html><head><title>top</title></head><body>";
      for (int i = 0; i < kFrames; ++i) {
        body += "<iframe src='http://frame" + QByteArray::number(i % kSites) + ".example/f" + QByteArray::number(i) +
                "' width=180 height=80></iframe>";
      }
      body += "</body></html>";
    } else if (seen.path.startsWith("/f")) {
      body = QByteArray::fromStdString(frames[static_cast<std::size_t>(seen.path.mid(2).toInt()) % frames.size()]);
    }
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
  });

  QTemporaryDir folder;
  QWidget window;
  window.resize(2400, 1400);
  window.show();
  EnvironmentOptions options;
  options.additionalBrowserArguments =
      QStringLiteral("--host-resolver-rules=\"MAP *.example 127.0.0.1:%1\" --js-flags=--expose-gc")
          .arg(server.Port())
          .toStdU16String();
  QtWebEngine engine;
  std::unique_ptr<WebEnvironment> environment;
  if (!engine.CreateEnvironment(folder.path().toStdString(), options,
                                [&](std::unique_ptr<WebEnvironment> made) { environment = std::move(made); }) ||
      !WaitFor([&] { return environment != nullptr; })) {
    return 2;
  }
  const std::u16string token = NewCosmeticToken();
  environment->SetBrowserSchemeHandler([&](std::u16string_view url) -> std::optional<std::string> {
    const std::optional<CosmeticQuestion> question = ParseCosmeticQuestion(url, token);
    if (!question) return std::nullopt;
    const auto views = [](const std::vector<std::string>& items) {
      return std::vector<std::string_view>(items.begin(), items.end());
    };
    return blocker.CosmeticSelectors(question->frameUrl, question->first, views(question->classes),
                                     views(question->ids), views(question->hrefTokens));
  });

  std::vector<double> startMs, topMs, hiddenMs, memoryPerFrameKiB, rules, sheetBytes;
  int unhidden = 0;
  for (int round = 0; round < rounds; ++round) {
    long memory[2] = {0, 0};
    for (const bool hiding : {false, true}) {
      std::unique_ptr<WebPage> page;
      environment->CreatePage(&window, false, [&](std::unique_ptr<WebPage> made) { page = std::move(made); });
      if (!WaitFor([&] { return page != nullptr; })) return 2;
      page->SetBounds({0, 0, 2400, 1400});  // every frame in view: the engine lays out no other
      page->SetVisible(true);
      page->AddDocumentScript(kCollector, ScriptWorld::Isolated, ScriptFrames::TopOnly);
      page->AddDocumentScript(kBefore, ScriptWorld::Isolated, ScriptFrames::All);
      if (hiding) page->AddDocumentScript(CosmeticFrameScript(token), ScriptWorld::Isolated, ScriptFrames::All);
      page->AddDocumentScript(kAfter, ScriptWorld::Isolated, ScriptFrames::All);
      page->Navigate(QStringLiteral("http://top.example:%1/").arg(server.Port()).toStdU16String());
      const QString done = QStringLiteral("frames %1 ").arg(kFrames);
      if (!WaitFor([&] { return QString::fromStdU16String(page->Title()).startsWith(done); }, 120000)) {
        std::fprintf(stderr, "the frames did not all report: %s\n",
                     QString::fromStdU16String(page->Title()).left(200).toStdString().c_str());
        return 2;
      }
      // Garbage collected everywhere, so that what is left is what the
      // pages hold.
      page->ExecuteScript(u"if (window.gc) { gc(); for (var i = 0; i < frames.length; ++i) gc(); }", ScriptWorld::Page);
      Pump(1500);  // the engine settles its memory
      memory[hiding] = RendererPrivateKiB();
      if (hiding) {
        const QString reports = QString::fromStdU16String(page->Title()).mid(done.size());
        topMs.push_back(reports.section(' ', 0, 0).toDouble());
        for (const QString& item : reports.section(' ', 1).split(';')) {
          const QStringList parts = item.split(' ');
          if (parts.size() != 4) continue;
          rules.push_back(parts[2].toDouble());
          sheetBytes.push_back(parts[3].toDouble());
          startMs.push_back(parts[0].toDouble());
          if (parts[1].toDouble() < 0) {
            ++unhidden;
          } else {
            hiddenMs.push_back(parts[1].toDouble());
          }
        }
      }
      page->Close();
      page.reset();
      Pump(1500);
    }
    memoryPerFrameKiB.push_back(static_cast<double>(memory[1] - memory[0]) / kFrames);
  }
  std::printf("%d rounds of a page of %d frames (from %d sites, %d elements each)\n", rounds, kFrames, kSites,
              kElements);
  std::printf("frame script at document start: median %.2f ms, p90 %.2f ms, max %.2f ms (%zu frames)\n",
              Percentile(startMs, 0.5), Percentile(startMs, 0.9), Percentile(startMs, 1.0), startMs.size());
  std::printf("the top page, which waits for its host's rules: median %.2f ms, max %.2f ms\n", Percentile(topMs, 0.5),
              Percentile(topMs, 1.0));
  std::printf("until the first answer hides the site's box: median %.1f ms, p90 %.1f ms (%d frames did not)\n",
              Percentile(hiddenMs, 0.5), Percentile(hiddenMs, 0.9), unhidden);
  std::printf("each frame's hiding sheet: median %.0f rules, %.1f KiB of CSS text (max %.0f rules, %.1f KiB)\n",
              Percentile(rules, 0.5), Percentile(sheetBytes, 0.5) / 1024, Percentile(rules, 1.0),
              Percentile(sheetBytes, 1.0) / 1024);
  std::printf("renderers' private memory per frame, with against without: median %.0f KiB (rounds:",
              Percentile(memoryPerFrameKiB, 0.5));
  for (double kib : memoryPerFrameKiB) std::printf(" %.0f", kib);
  std::printf(")\n");
  return 0;
}

}  // namespace
}  // namespace zelm

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  if (argc > 2) zelm::kFrames = std::max(1, std::atoi(argv[2]));
  zelm::RegisterBrowserSchemes();
  QApplication app(argc, argv);
  return zelm::Run(rounds);
}
