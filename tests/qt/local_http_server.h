// A local HTTP server for the Qt adapter tests, run on the test's own event
// loop: it records every request it sees and answers each with the raw
// bytes its owner makes for it (which may break the protocol on purpose),
// then closes the connection. Also the one wait those tests use.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelm::qttest {

// Lets queued events and timers run for about `milliseconds`.
inline void Pump(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until `done`; the deadline is for events that never
// come, generous for a busy machine.
inline bool WaitFor(const std::function<bool()>& done, int timeoutMs = 90000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > timeoutMs) return false;
    Pump(5);
  }
  return true;
}

// One request as the server saw it: its path and its headers (names in
// lowercase).
struct SeenRequest {
  QByteArray path;
  std::map<QByteArray, QByteArray> headers;

  QByteArray Header(const QByteArray& name) const {
    const auto found = headers.find(name);
    return found != headers.end() ? found->second : QByteArray();
  }
};

class LocalHttpServer {
 public:
  using Answer = std::function<QByteArray(const SeenRequest&)>;

  explicit LocalHttpServer(Answer answer) : answer_(std::move(answer)) {
    server_.listen(QHostAddress::LocalHost);
    QObject::connect(&server_, &QTcpServer::newConnection, [this] { Accept(); });
  }

  quint16 Port() const { return server_.serverPort(); }
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(Port()) + path; }
  const std::vector<SeenRequest>& Requests() const { return requests_; }

 private:
  void Accept() {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      auto received = std::make_shared<QByteArray>();
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, received] {
        received->append(socket->readAll());
        const qsizetype end = received->indexOf("\r\n\r\n");
        if (end < 0) return;
        Reply(*socket, received->left(end));
        received->clear();
      });
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
  }

  void Reply(QTcpSocket& socket, const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    SeenRequest seen;
    seen.path = lines.value(0).trimmed().split(' ').value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon > 0) seen.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }
    requests_.push_back(seen);
    socket.write(answer_(seen));
    socket.disconnectFromHost();
  }

  Answer answer_;
  QTcpServer server_;
  std::vector<SeenRequest> requests_;
};

}  // namespace zelm::qttest
