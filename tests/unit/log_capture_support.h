// The lines the failure log receives while one of these exists, for tests
// that provoke a failure nobody is shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"

namespace zelm::test {

class LogLines {
 public:
  std::vector<std::string> lines;

 private:
  LogCapture capture_{[this](std::string_view line) { lines.emplace_back(line); }};
};

}  // namespace zelm::test
