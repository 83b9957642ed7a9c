// The request filter of one page: QtWebEngine hands every request of the
// page (top-level navigations included) to this interceptor on the UI
// thread before it goes out; each is reported, and one the sink marks
// blocked never reaches the network.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <functional>

#include "web/page_events.h"

namespace zelm {

class RequestFilter final : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  using Sink = std::function<void(WebRequest& request)>;

  explicit RequestFilter(QObject* parent);

  // Where requests are reported; an empty sink reports nothing.
  void SetSink(Sink sink);

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  Sink sink_;
};

}  // namespace zelm
