// A download request of QtWebEngine as the core's DownloadTransfer. The
// request belongs to the profile and outlives the page; this handle only
// watches it, and stops reporting once released.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>

#include <memory>

#include "web/page_events.h"

namespace zelm {

class QtDownloadTransfer final : public DownloadTransfer {
 public:
  explicit QtDownloadTransfer(QWebEngineDownloadRequest& request);
  ~QtDownloadTransfer() override;

  std::u16string Url() const override;
  std::u16string SuggestedName() const override;
  void Accept(const std::string& path, std::function<void(const TransferProgress&)> observer) override;
  void Cancel() override;
  bool Restart() override;

 private:
  QPointer<QWebEngineDownloadRequest> request_;
  QPointer<QWebEnginePage> page_;
  QUrl url_;
  QString suggested_;
  std::unique_ptr<QObject> relay_;
};

}  // namespace zelm
