// A small filter list and a request, both from the input: the first line
// holds the request ("url frameUrl type"), the rest is the list. A
// decision must never crash or read out of bounds, must name a rule of the
// list whenever it blocks, and must not depend on the case of an ASCII
// letter in the URL unless the list asks for "$match-case".
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/filter_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = std::min(input.find('\n'), input.size());
  const std::string_view head = input.substr(0, newline);
  const std::string_view list = newline < input.size() ? input.substr(newline + 1) : std::string_view();

  const std::size_t space = std::min(head.find(' '), head.size());
  const std::string url(head.substr(0, space));
  const std::string_view rest = space < head.size() ? head.substr(space + 1) : std::string_view();
  const std::size_t space2 = std::min(rest.find(' '), rest.size());
  const std::string frame(rest.substr(0, space2));
  const zelm::ResourceType type =
      zelm::ResourceTypeFromName(space2 < rest.size() ? rest.substr(space2 + 1) : std::string_view());

  zelm::FilterEngineBuilder builder;
  builder.AddList(list);
  const auto engine = builder.Build();
  const zelm::BlockDecision decision = engine->Decide({url, frame, type});
  if (decision.block && (decision.rule.empty() || list.find(decision.rule) == std::string_view::npos)) {
    __builtin_trap();
  }
  if (list.find("match-case") == std::string_view::npos) {
    std::string upper = url;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    if (engine->Decide({upper, frame, type}).block != decision.block) __builtin_trap();
  }
  return 0;
}
