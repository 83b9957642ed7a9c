#include "base/log.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>

namespace zelm {
namespace {

// Failures are logged from the filter lists' loading thread too.
std::mutex& LogMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

void WriteLine(std::string line) {
  const std::lock_guard lock(LogMutex());
  if (Sink()) {
    Sink()(line);
    return;
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string SystemErrorText(int error) {
  char buffer[128];
  // The GNU strerror_r returns the text, which need not be in `buffer`.
  return ::strerror_r(error, buffer, sizeof buffer);
}

void LogFailure(std::string_view what, int error) {
  std::string line = "zelm: ";
  line += what;
  if (error != 0) {
    line += ": ";
    line += SystemErrorText(error);
  }
  WriteLine(std::move(line));
}

void LogNote(std::string_view text) { WriteLine("zelm: " + std::string(text)); }

LogCapture::LogCapture(std::function<void(std::string_view line)> sink) {
  const std::lock_guard lock(LogMutex());
  Sink() = std::move(sink);
}

LogCapture::~LogCapture() {
  const std::lock_guard lock(LogMutex());
  Sink() = nullptr;
}

}  // namespace zelm
