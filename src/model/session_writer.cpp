#include "model/session_writer.h"

#include <cerrno>
#include <utility>

namespace zelm {

SessionWriter::SessionWriter(WriteText write, std::chrono::milliseconds minInterval)
    : write_(std::move(write)), minInterval_(minInterval) {}

void SessionWriter::Finish() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  // A later post starts a new thread.
  std::lock_guard lock(mutex_);
  stop_ = false;
}

void SessionWriter::Post(std::string text) {
  {
    std::lock_guard lock(mutex_);
    pending_ = std::move(text);
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

FileResult SessionWriter::WriteNow(std::string text) {
  std::unique_lock lock(mutex_);
  pending_ = std::move(text);
  urgent_ = true;
  result_.reset();
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  wake_.notify_one();
  idle_.wait(lock, [this] { return !pending_ && !writing_; });
  urgent_ = false;
  const FileResult result = result_.value_or(FileResult{EIO});
  result_.reset();
  return result;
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
  std::optional<std::chrono::steady_clock::time_point> lastEnd;
  for (;;) {
    wake_.wait(lock, [this] { return pending_ || stop_; });
    // Stopping still writes the last text: it is the final save at close.
    if (!pending_) return;
    // Texts posted meanwhile replace this one; the wait ends early at close.
    if (lastEnd) wake_.wait_until(lock, *lastEnd + minInterval_, [this] { return stop_ || urgent_; });
    std::string text = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    lock.unlock();
    const FileResult result = write_(text);
    lastEnd = std::chrono::steady_clock::now();
    lock.lock();
    writing_ = false;
    result_ = result;
    if (!pending_) idle_.notify_all();
  }
}

}  // namespace zelm
