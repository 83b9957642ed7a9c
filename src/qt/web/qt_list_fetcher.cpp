#include "qt/web/qt_list_fetcher.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

#include "web/filter_list_file.h"

namespace zelm {

void QtListFetcher::Fetch(const ListFetchRequest& request, std::function<void(ListFetchResponse)> done) {
  QNetworkRequest get(QUrl(QString::fromStdString(request.url)));
  get.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  get.setTransferTimeout(60'000);
  if (!request.ifNoneMatch.empty()) get.setRawHeader("If-None-Match", QByteArray::fromStdString(request.ifNoneMatch));
  if (!request.ifModifiedSince.empty()) {
    get.setRawHeader("If-Modified-Since", QByteArray::fromStdString(request.ifModifiedSince));
  }
  QNetworkReply* reply = network_.get(get);
  auto body = std::make_shared<std::string>();
  auto tooLarge = std::make_shared<bool>(false);
  // Read as it arrives so that an oversized answer is dropped early.
  QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
    const QByteArray chunk = reply->readAll();
    if (body->size() + static_cast<std::size_t>(chunk.size()) > kMaxFilterListBytes) {
      *tooLarge = true;
      reply->abort();
      return;
    }
    body->append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
  });
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply, body, tooLarge, done = std::move(done)] {
    body->append(reply->readAll().toStdString());
    ListFetchResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.etag = reply->rawHeader("ETag").toStdString();
    response.lastModified = reply->rawHeader("Last-Modified").toStdString();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    response.complete = reply->error() == QNetworkReply::NoError && !*tooLarge &&
                        (!length.isValid() || length.toULongLong() == body->size());
    response.body = std::move(*body);
    reply->deleteLater();
    done(std::move(response));
  });
}

}  // namespace zelm
