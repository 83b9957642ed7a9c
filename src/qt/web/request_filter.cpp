#include "qt/web/request_filter.h"

#include <QUrl>

#include <algorithm>
#include <utility>

#include "qt/web/uri_pattern.h"

namespace zelm {
namespace {

ResourceType TypeOf(QWebEngineUrlRequestInfo::ResourceType type) {
  using Info = QWebEngineUrlRequestInfo;
  switch (type) {
    case Info::ResourceTypeMainFrame:
    case Info::ResourceTypeNavigationPreloadMainFrame:
      return ResourceType::Document;
    case Info::ResourceTypeSubFrame:
    case Info::ResourceTypeNavigationPreloadSubFrame:
      return ResourceType::Subdocument;
    case Info::ResourceTypeStylesheet:
      return ResourceType::Stylesheet;
    case Info::ResourceTypeScript:
    case Info::ResourceTypeWorker:
    case Info::ResourceTypeSharedWorker:
    case Info::ResourceTypeServiceWorker:
      return ResourceType::Script;
    case Info::ResourceTypeImage:
    case Info::ResourceTypeFavicon:
      return ResourceType::Image;
    case Info::ResourceTypeFontResource:
      return ResourceType::Font;
    case Info::ResourceTypeObject:
    case Info::ResourceTypePluginResource:
      return ResourceType::Object;
    case Info::ResourceTypeMedia:
      return ResourceType::Media;
    case Info::ResourceTypeXhr:
      return ResourceType::Xhr;
    case Info::ResourceTypePing:
      return ResourceType::Ping;
    case Info::ResourceTypeWebSocket:
      return ResourceType::Websocket;
    default:
      return ResourceType::Other;
  }
}

class InterceptedRequest final : public WebResourceRequest {
 public:
  InterceptedRequest(QWebEngineUrlRequestInfo& info, std::u16string uri)
      : info_(info), uri_(std::move(uri)) {}

  std::optional<std::u16string> Uri() override { return uri_; }

  ResourceType Type() override { return TypeOf(info_.resourceType()); }

  // A navigation is its own first party; any other request belongs to the
  // frame that made it (its initiator), else to the top-level page.
  std::optional<std::u16string> FrameUri() override {
    if (info_.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return uri_;
    const QUrl frame = info_.initiator().isValid() ? info_.initiator() : info_.firstPartyUrl();
    if (!frame.isValid()) return std::nullopt;
    return frame.toString(QUrl::FullyEncoded).toStdU16String();
  }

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
