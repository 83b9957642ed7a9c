#include "model/session_writer.h"

#include <utility>

namespace zelm {

SessionWriter::SessionWriter(WriteText write) : write_(std::move(write)) {}

SessionWriter::~SessionWriter() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void SessionWriter::Post(std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void SessionWriter::WaitUntilIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

std::optional<FileResult> SessionWriter::TakeResult() {
  std::lock_guard lock(mutex_);
  return std::exchange(result_, std::nullopt);
}

void SessionWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stop_; });
    // Stopping still writes the last text: it is the final save at close.
    if (!pending_) return;
    std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    const FileResult result = write_(text);
    lock.lock();
    writing_ = false;
    result_ = result;
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace zelm
