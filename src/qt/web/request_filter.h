// The request filter of one page: QtWebEngine hands every request of the
// page (top-level navigations included) to this interceptor on the UI
// thread before it goes out; requests matching one of the filter patterns
// are reported, and a response set on them blocks the request, so it never
// reaches the network.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <string>
#include <vector>

#include "web/engine.h"

namespace zelm {

class RequestFilter final : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT

 public:
  using Sink = std::function<void(WebResourceRequest& request)>;

  explicit RequestFilter(QObject* parent);

  void AddPattern(std::u16string pattern);
  // Where matching requests are reported; an empty sink reports nothing.
  void SetSink(Sink sink);

  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

 private:
  std::vector<std::u16string> patterns_;
  Sink sink_;
};

}  // namespace zelm
