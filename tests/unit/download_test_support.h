// A download the test steers in place of the engine's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "web/page_events.h"

namespace zelm::downloadtest {

// A transfer the test steers: what the list did with it lands in `record`.
struct TransferRecord {
  std::string acceptedPath;
  std::function<void(const TransferProgress&)> observer;
  int cancels = 0;
  int restarts = 0;
  bool canRestart = true;
};

class FakeTransfer final : public DownloadTransfer {
 public:
  FakeTransfer(std::u16string url, std::u16string suggested, std::shared_ptr<TransferRecord> record)
      : url_(std::move(url)), suggested_(std::move(suggested)), record_(std::move(record)) {}
  std::u16string Url() const override { return url_; }
  std::u16string SuggestedName() const override { return suggested_; }
  void Accept(const std::string& path, std::function<void(const TransferProgress&)> observer) override {
    record_->acceptedPath = path;
    record_->observer = std::move(observer);
  }
  void Cancel() override { ++record_->cancels; }
  bool Restart() override {
    ++record_->restarts;
    return record_->canRestart;
  }

 private:
  std::u16string url_, suggested_;
  std::shared_ptr<TransferRecord> record_;
};

}  // namespace zelm::downloadtest
