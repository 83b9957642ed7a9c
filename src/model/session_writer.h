// Writes the session file off the UI thread. The UI thread formats the text
// (the model is only ever touched there) and posts it; one writer thread
// writes whatever text is newest, so texts posted while a write is under
// way are coalesced into one. This is the program's only thread besides the
// UI thread: an fsynced write of a large session must never stall input.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/safe_file.h"

namespace zelm {

class SessionWriter {
 public:
  using WriteText = std::function<FileResult(const std::string& text)>;

  // `write` runs on the writer thread, one call at a time, each starting at
  // least `minInterval` after the previous one ended, except for the last
  // write when the writer is destroyed.
  explicit SessionWriter(WriteText write, std::chrono::milliseconds minInterval = std::chrono::milliseconds(0));
  ~SessionWriter() { Finish(); }
  SessionWriter(const SessionWriter&) = delete;
  SessionWriter& operator=(const SessionWriter&) = delete;

  // Replaces any text not yet being written. The thread starts on the
  // first post, so a process that never saves never has it.
  void Post(std::string text);
  // Returns once every posted text has been written (or has failed).
  void WaitUntilIdle();
  // Writes `text` at once, without the interval (a write under way is
  // waited for), and returns how it went: the last save on the way out.
  // The thread stays, so the program may go on when the user stays.
  FileResult WriteNow(std::string text);
  // Writes what is pending at once, without the interval, and stops the
  // thread.
  void Finish();
  // The result of the newest write finished since the last call.
  std::optional<FileResult> TakeResult();

 private:
  void Run();

  WriteText write_;
  std::chrono::milliseconds minInterval_;
  std::mutex mutex_;
  std::condition_variable wake_;  // a text was posted, or stop
  std::condition_variable idle_;  // nothing pending and nothing being written
  std::optional<std::string> pending_;
  bool writing_ = false;
  bool stop_ = false;
  bool urgent_ = false;  // the pending text skips the interval
  std::optional<FileResult> result_;
  std::thread thread_;
};

}  // namespace zelm
