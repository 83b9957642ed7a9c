// The memory files of /proc and of cgroups (meminfo, then memory.max and
// memory.current pairs, split at zero bytes): whatever they hold, a reading
// is refused or consistent: never more available than in total, and never a
// total of zero, which would make every threshold meaningless.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "web/memory_sampler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    parts.push_back(input.substr(start, end - start));
    start = end + 1;
  }
  std::vector<zelm::CgroupMemoryFiles> limits;
  for (std::size_t i = 1; i + 1 < parts.size(); i += 2) limits.push_back({parts[i], parts[i + 1]});
  const auto memory = zelm::ParseSystemMemory(parts[0], limits);
  if (memory && (memory->totalBytes == 0 || memory->availableBytes > memory->totalBytes)) std::abort();
  if (memory) (void)zelm::IsShortOfMemory(*memory, 90);
  return 0;
}
