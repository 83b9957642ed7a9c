#include "qt/web/request_filter.h"

#include <QUrl>

#include <algorithm>
#include <utility>

#include "qt/web/uri_pattern.h"

namespace zelm {
namespace {

class InterceptedRequest final : public WebResourceRequest {
 public:
  InterceptedRequest(QWebEngineUrlRequestInfo& info, std::u16string uri)
      : info_(info), uri_(std::move(uri)) {}

  std::optional<std::u16string> Uri() override { return uri_; }

  // The engine cannot answer a request from here; blocking it keeps it off
  // the network just the same, and the page sees a failed load.
  void SetResponse(const WebResourceResponse&) override { info_.block(true); }

 private:
  QWebEngineUrlRequestInfo& info_;
  std::u16string uri_;
};

}  // namespace

RequestFilter::RequestFilter(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void RequestFilter::AddPattern(std::u16string pattern) { patterns_.push_back(std::move(pattern)); }

void RequestFilter::SetSink(Sink sink) { sink_ = std::move(sink); }

void RequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!sink_ || patterns_.empty()) return;
  const QUrl url = info.requestUrl();
  if (!url.isValid()) return;
  std::u16string uri = url.toString(QUrl::FullyEncoded).toStdU16String();
  const bool matches = std::any_of(patterns_.begin(), patterns_.end(),
                                   [&](const std::u16string& p) { return UriMatchesPattern(uri, p); });
  if (!matches) return;
  InterceptedRequest request(info, std::move(uri));
  Sink sink = sink_;  // the sink may be replaced while it runs
  sink(request);
}

}  // namespace zelm
