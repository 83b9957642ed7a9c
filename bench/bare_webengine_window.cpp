// A bare QtWebEngine browser for memory comparisons: one window, one tab per
// page, and nothing else (no lifecycle, no ad blocking, no own chrome). It
// shows what the same engine costs without the browser around it.
//
// Usage: zelm_bare_webengine_window PROFILE_FOLDER [--webEngineArgs ...]
// Commands on standard input, one a line:
//   open URL     a new tab showing URL, made the current one
//   close-all    every tab closed and its page deleted
//   quit
// Replies on standard output, one a line: "ready" once the window is
// shown, "opened N" (tabs open), "closed".
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QTabWidget>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <cstdio>
#include <string>

namespace {

void Reply(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class BareBrowser {
 public:
  explicit BareBrowser(const QString& profileFolder) : profile_(QStringLiteral("bench")) {
    // A profile on disk, as a normal browser window keeps one.
    profile_.setPersistentStoragePath(profileFolder + "/storage");
    profile_.setCachePath(profileFolder + "/cache");
    tabs_.setWindowTitle(QStringLiteral("Bare QtWebEngine"));
    tabs_.resize(1280, 760);
    tabs_.show();
    // The engine frees closed pages into glibc's heap, which keeps what it
    // cannot trim from the top (about 500 MiB after twenty pages). Chromium
    // and Firefox give freed memory back to the system on a timer from
    // their own allocators; doing the same here makes closing pages cost
    // what it does in a browser, not what one allocator happens to keep.
    QObject::connect(&reclaim_, &QTimer::timeout, [] { malloc_trim(0); });
    reclaim_.start(kReclaimIntervalMs);
  }

  ~BareBrowser() { CloseAll(); }  // pages go before their profile

  void Run(const std::string& command) {
    if (command.rfind("open ", 0) == 0) {
      auto* view = new QWebEngineView;
      view->setPage(new QWebEnginePage(&profile_, view));
      view->load(QUrl(QString::fromStdString(command.substr(5))));
      tabs_.setCurrentIndex(tabs_.addTab(view, QString::number(tabs_.count() + 1)));
      Reply("opened " + std::to_string(tabs_.count()));
    } else if (command == "close-all") {
      CloseAll();
      Reply("closed");
    } else if (command == "quit") {
      QCoreApplication::quit();
    }
  }

 private:
  void CloseAll() {
    while (tabs_.count() > 0) {
      QWidget* view = tabs_.widget(0);
      tabs_.removeTab(0);
      delete view;
    }
  }

  static constexpr int kReclaimIntervalMs = 2000;

  QWebEngineProfile profile_;
  QTabWidget tabs_;
  QTimer reclaim_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s PROFILE_FOLDER [--webEngineArgs ...]\n", argv[0]);
    return 2;
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  BareBrowser browser(QString::fromLocal8Bit(argv[1]));

  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      QCoreApplication::quit();  // the driving script went away
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      browser.Run(line);
    }
  });
  Reply("ready");
  return app.exec();
}
