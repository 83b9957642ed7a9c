// The page contract (tests/contract/web_page_contract.h) on the Qt
// adapter, against real pages on an offscreen display served by a local
// server of each test's own.
#include <QByteArray>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "../contract/web_page_contract.h"
#include "local_http_server.h"
#include "qt/web/qt_web_engine.h"

namespace zelm {
namespace {

QByteArray Html(const contract::SitePage& page) {
  QByteArray html = "<!doctype html><html><head><title>" +
                    QString::fromStdU16String(std::u16string(page.title)).toUtf8() + "</title></head><body>";
  for (std::string_view image : page.images) html += "<img src=\"" + QByteArray(image.data(), image.size()) + "\">";
  return html + "</body></html>";
}

QByteArray Answer(const qttest::SeenRequest& seen) {
  for (const contract::SitePage& page : contract::kContractSite) {
    if (seen.path != QByteArray(page.path.data(), page.path.size())) continue;
    const QByteArray body = Html(page);
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }
  return "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

class QtEngineUnderTest {
 public:
  QtEngineUnderTest() {
    window_.resize(800, 600);
    window_.show();
    engine_.CreateEnvironment(folder_.path().toStdString(), std::nullopt,
                              [this](std::unique_ptr<WebEnvironment> made) { environment_ = std::move(made); });
    EXPECT_TRUE(qttest::WaitFor([this] { return environment_ != nullptr; }));
  }

  std::unique_ptr<WebPage> NewPage() {
    std::unique_ptr<WebPage> page;
    bool done = false;
    if (!environment_) return page;
    environment_->CreatePage(&window_, false, [&](std::unique_ptr<WebPage> made) {
      page = std::move(made);
      done = true;
    });
    EXPECT_TRUE(qttest::WaitFor([&] { return done; }));
    return page;
  }
  std::u16string Origin() const { return u"http://127.0.0.1:" + QString::number(server_.Port()).toStdU16String(); }
  std::u16string Url(std::string_view path) const { return Origin() + std::u16string(path.begin(), path.end()); }
  bool WaitFor(const std::function<bool()>& done) { return qttest::WaitFor(done); }
  // Long enough for the engine's queued events and a stray request.
  void Settle() { qttest::Pump(500); }
  // What the window system delivers for a click and a key: the events
  // reach the widget that draws the page, the view's focus proxy.
  void PressIn(WebPage&) {
    for (QWebEngineView* view : window_.findChildren<QWebEngineView*>()) {
      if (!view->isVisible()) continue;
      QWidget* target = view->focusProxy() ? view->focusProxy() : view;
      const QPointF at(target->width() / 2.0, target->height() / 2.0);
      for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, at, target->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &click);
      }
      QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
      QCoreApplication::sendEvent(target, &key);
    }
  }
  bool Fetched(std::string_view path) const {
    const QByteArray wanted(path.data(), static_cast<qsizetype>(path.size()));
    const auto& seen = server_.Requests();
    return std::any_of(seen.begin(), seen.end(), [&](const qttest::SeenRequest& r) { return r.path == wanted; });
  }

 private:
  QTemporaryDir folder_;
  QWidget window_;
  qttest::LocalHttpServer server_{Answer};
  QtWebEngine engine_;
  std::unique_ptr<WebEnvironment> environment_;
};

}  // namespace

namespace contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Qt, WebPageContract, QtEngineUnderTest);
}  // namespace contract
}  // namespace zelm
