// zelm-adblock LIST... < requests.jsonl: how the browser's blocker decides
// each request with the given filter lists.
#include <iostream>
#include <string>
#include <vector>

#include "web/filter_check.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: zelm-adblock LIST... < requests.jsonl\n";
    return 2;
  }
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> lists(argv + 1, argv + argc);
  return zelm::RunFilterCheck(lists, std::cin, std::cout, std::cerr);
}
