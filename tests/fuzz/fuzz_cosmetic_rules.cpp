// Element-hiding rules from the input: the first line is a frame ("url
// class... #id..."), the rest a filter list. Parsing and answering must
// never crash or read out of bounds; every selector answered must be a
// selector of the list, one that cannot end a CSS rule early, and the
// answer to a frame's later question (keys only) must be part of the
// answer to its first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "web/filter_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = std::min(input.find('\n'), input.size());
  const std::string_view head = input.substr(0, newline);
  const std::string_view list = newline < input.size() ? input.substr(newline + 1) : std::string_view();

  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < head.size();) {
    const std::size_t end = std::min(head.find(' ', at), head.size());
    if (end > at) words.push_back(head.substr(at, end - at));
    at = end + 1;
  }
  const std::string_view url = words.empty() ? std::string_view() : words.front();
  std::vector<std::string_view> classes, ids;
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (words[i].starts_with('#')) {
      ids.push_back(words[i].substr(1));
    } else {
      classes.push_back(words[i]);
    }
  }

  zelm::FilterEngineBuilder builder;
  builder.AddList(list);
  const auto engine = builder.Build();
  const zelm::CosmeticAnswer first = engine->Cosmetics({url, true, classes, ids, classes});
  const zelm::CosmeticAnswer later = engine->Cosmetics({url, false, classes, ids, classes});
  for (std::string_view selector : first.selectors) {
    if (selector.empty() || list.find(selector) == std::string_view::npos) __builtin_trap();
    for (char c : selector) {
      if (c == '{' || c == '}' || static_cast<unsigned char>(c) < 0x20) __builtin_trap();
    }
  }
  for (std::string_view selector : later.selectors) {
    if (std::find(first.selectors.begin(), first.selectors.end(), selector) == first.selectors.end()) __builtin_trap();
  }
  return 0;
}
