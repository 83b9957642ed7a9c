#include "qt/web/request_filter.h"

#include <QUrl>

#include <utility>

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

// A navigation is its own first party; any other request belongs to the
// frame that made it (its initiator, an origin), else to the top-level page.
std::u16string FirstPartyOf(const QWebEngineUrlRequestInfo& info, const std::u16string& url) {
  if (info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame) return url;
  const QUrl frame = info.initiator().isValid() ? info.initiator() : info.firstPartyUrl();
  return frame.isValid() ? frame.toString(QUrl::FullyEncoded).toStdU16String() : std::u16string();
}

}  // namespace

RequestFilter::RequestFilter(QObject* parent) : QWebEngineUrlRequestInterceptor(parent) {}

void RequestFilter::SetSink(Sink sink) { sink_ = std::move(sink); }

void RequestFilter::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!sink_) return;
  const QUrl url = info.requestUrl();
  if (!url.isValid()) return;
  WebRequest request{url.toString(QUrl::FullyEncoded).toStdU16String(), TypeOf(info.resourceType()), {}};
  request.firstPartyUrl = FirstPartyOf(info, request.url);
  Sink sink = sink_;  // the sink may be replaced while it runs
  sink(request);
  if (request.block) info.block(true);
}

}  // namespace zelm
