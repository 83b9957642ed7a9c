// zelm-adblock: how the browser's blocker decides requests with the given
// filter lists, and which elements it hides in a frame (see filter_check.h).
#include <iostream>
#include <string>
#include <vector>

#include "web/filter_check.h"

int main(int argc, char** argv) {
  std::string error;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const std::optional<zelm::FilterCheckOptions> options = zelm::ParseFilterCheckArguments(arguments, error);
  if (!options) {
    if (!error.empty()) std::cerr << "zelm-adblock: " << error << "\n\n";
    (error.empty() ? std::cout : std::cerr) << zelm::kFilterCheckUsage;
    return error.empty() ? 0 : 2;
  }
  std::ios::sync_with_stdio(false);
  return zelm::RunFilterCheck(*options, std::cin, std::cout, std::cerr);
}
