// Page messages: window.chrome.webview.postMessage exists only in the
// browser's isolated world. A web channel registered on that world alone
// carries each message to the bridge, so page code, which runs in the main
// world, has no object through which it could post one.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

#include "web/page_events.h"

class QWebEnginePage;

namespace zelm {

class MessageBridge final : public QObject {
  Q_OBJECT

 public:
  using Sink = std::function<void(const WebMessage& message)>;

  explicit MessageBridge(QObject* parent);
  // Where messages are delivered; an empty sink drops them.
  void SetSink(Sink sink);

  // Called from the isolated world through the channel.
  Q_INVOKABLE void post(bool isText, const QString& text);

 private:
  Sink sink_;
};

// Sets up messages on `page` for scripts of `world`: the channel and, at
// every document creation, the script that defines postMessage there. Must
// run before other scripts of that world are added, so they can post from
// their first line.
MessageBridge& InstallMessageBridge(QWebEnginePage& page, quint32 world);

}  // namespace zelm
