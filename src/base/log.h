// A small log of failures nobody else hears about: a file that could not be
// deleted, a folder that could not be synced. One line per failure on
// stderr, "zelm: <what failed>: <reason>". Never pass a secret, a password
// or page content: the log is for names of files and causes only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace zelm {

// Records that `what` failed; `error` is the errno of the failing call (0
// when there is none) and becomes the system's text for it.
void LogFailure(std::string_view what, int error = 0);

// A line that is not a failure, for whoever reads the log: what the window
// told the user, what the web engine reported. "zelm: <text>".
void LogNote(std::string_view text);

// The system's text for an errno value ("No space left on device"), safe
// to call from any thread.
std::string SystemErrorText(int error);

// While one exists, lines go to `sink` instead of stderr, so a test can see
// what was logged. Not nested; made and destroyed on one thread.
class LogCapture {
 public:
  explicit LogCapture(std::function<void(std::string_view line)> sink);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
};

}  // namespace zelm
