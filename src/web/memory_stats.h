// One measurement of the memory of the browser process and of every
// process descended from it (the web engine's helpers). Sizes in MiB.
#pragma once

#include <cstdint>

namespace zelm {

struct MemoryStats {
  double shellWorkingSetMB = 0;
  double shellPrivateMB = 0;
  std::uint32_t webViewProcessCount = 0;
  double webViewWorkingSetMB = 0;
  double webViewPrivateMB = 0;
  double totalWorkingSetMB = 0;
  double totalPrivateMB = 0;
};

}  // namespace zelm
