#include "qt/web/qt_download.h"

#include <QFileInfo>

#include <utility>

namespace zelm {
namespace {

TransferState StateOf(QWebEngineDownloadRequest::DownloadState state) {
  switch (state) {
    case QWebEngineDownloadRequest::DownloadCompleted: return TransferState::Completed;
    case QWebEngineDownloadRequest::DownloadCancelled: return TransferState::Cancelled;
    case QWebEngineDownloadRequest::DownloadInterrupted: return TransferState::Interrupted;
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress: break;
  }
  return TransferState::Running;
}

}  // namespace

QtDownloadTransfer::QtDownloadTransfer(QWebEngineDownloadRequest& request)
    : request_(&request),
      page_(request.page()),
      url_(request.url()),
      suggested_(request.suggestedFileName()),
      relay_(std::make_unique<QObject>()) {
  // A page saved from its menu is one file, so the partial name rule holds
  // for it too (the complete form would name its resource folder after the
  // partial file).
  if (request.isSavePageDownload()) request.setSavePageFormat(QWebEngineDownloadRequest::MimeHtmlSaveFormat);
}

QtDownloadTransfer::~QtDownloadTransfer() = default;

std::u16string QtDownloadTransfer::Url() const { return url_.toString(QUrl::FullyEncoded).toStdU16String(); }

std::u16string QtDownloadTransfer::SuggestedName() const {
  if (!request_) return {};
  // The engine's own pick (Content-Disposition, the download attribute,
  // the address) when the response named nothing itself.
  const QString suggested = request_->suggestedFileName();
  return (suggested.isEmpty() ? request_->downloadFileName() : suggested).toStdU16String();
}

void QtDownloadTransfer::Accept(const std::string& path, std::function<void(const TransferProgress&)> observer) {
  if (!request_) return;
  QPointer<QWebEngineDownloadRequest> request = request_;
  const auto report = [request, observer = std::move(observer)] {
    if (request) observer({request->receivedBytes(), request->totalBytes(), StateOf(request->state())});
  };
  // Queued: the engine may report the first state from inside accept().
  for (const auto signal : {&QWebEngineDownloadRequest::receivedBytesChanged,
                            &QWebEngineDownloadRequest::totalBytesChanged,
                            &QWebEngineDownloadRequest::isFinishedChanged}) {
    QObject::connect(request_.data(), signal, relay_.get(), report, Qt::QueuedConnection);
  }
  const QFileInfo file(QString::fromStdString(path));
  request_->setDownloadDirectory(file.absolutePath());
  request_->setDownloadFileName(file.fileName());
  request_->accept();
}

void QtDownloadTransfer::Cancel() {
  if (request_) request_->cancel();
}

bool QtDownloadTransfer::Restart() {
  if (!page_) return false;
  // Under the name the page gave it (a link's download attribute), which
  // the address alone would lose.
  page_->download(url_, suggested_);
  return true;
}

}  // namespace zelm
