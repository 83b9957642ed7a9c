#include "qt/web/message_bridge.h"

#include <QFile>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include <utility>

namespace zelm {
namespace {

constexpr char kBridgeName[] = "zelmHost";

// Messages posted before the channel has connected wait in a queue and go
// out in order once it is up. Anything but a string arrives as a non-text
// message, like an object posted to WebView2.
constexpr char kBootstrap[] = R"JS(
(function () {
  if (window.chrome && window.chrome.webview) return;
  var queue = [];
  var send = function (message) { queue.push(message); };
  window.chrome = window.chrome || {};
  window.chrome.webview = {
    postMessage: function (message) { send(message); }
  };
  new QWebChannel(qt.webChannelTransport, function (channel) {
    var host = channel.objects.zelmHost;
    send = function (message) {
      var isText = typeof message === 'string';
      host.post(isText, isText ? message : '');
    };
    var waiting = queue;
    queue = [];
    waiting.forEach(send);
  });
})();
)JS";

QString BridgeScriptSource() {
  QFile channelLibrary(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  channelLibrary.open(QIODevice::ReadOnly);
  return QString::fromUtf8(channelLibrary.readAll()) + QLatin1String(kBootstrap);
}

}  // namespace

MessageBridge::MessageBridge(QObject* parent) : QObject(parent) {}

void MessageBridge::SetSink(Sink sink) { sink_ = std::move(sink); }

void MessageBridge::post(bool isText, const QString& text) {
  if (!sink_) return;
  WebMessage message;
  if (isText) message.text = text.toStdU16String();
  // Handed on from the event loop, not from inside the engine's dispatch of
  // the channel: a handler may open a modal dialog, and its nested loop
  // would otherwise hold up every web view until the dialog closed.
  QMetaObject::invokeMethod(
      this,
      [this, message] {
        if (!sink_) return;
        Sink sink = sink_;  // the sink may be replaced while it runs
        sink(message);
      },
      Qt::QueuedConnection);
}

MessageBridge& InstallMessageBridge(QWebEnginePage& page, quint32 world) {
  auto* bridge = new MessageBridge(&page);
  auto* channel = new QWebChannel(&page);
  channel->registerObject(QLatin1String(kBridgeName), bridge);
  page.setWebChannel(channel, world);

  QWebEngineScript script;
  script.setName(QStringLiteral("zelm-message-bridge"));
  script.setSourceCode(BridgeScriptSource());
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(world);
  script.setRunsOnSubFrames(false);
  page.scripts().insert(script);
  return *bridge;
}

}  // namespace zelm
