// Measuring the memory of the browser process and of every process
// descended from it (the web engine's browser, renderer, GPU and utility
// processes, and private windows started from here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/memory_stats.h"

namespace zelm {

// One measurement from a /proc tree: the parents come from each
// "<pid>/stat", the sizes from one read of "<pid>/status" per process of
// the tree: working set = VmRSS, private = RssAnon + VmSwap. Processes that
// cannot be read (gone, denied, zombies) are left out. Never fails: an
// unreadable /proc gives an empty measurement.
MemoryStats CollectMemoryStats(const std::string& procRoot, std::int64_t selfPid);
// The same for this process under /proc.
MemoryStats CollectMemoryStats();

// One line of a scenario report, e.g.
// "1_IDLE | controllers=0 | wv2_procs=3 | shell_priv=12.3MB | total_ws=410.0MB total_priv=80.5MB\n"
std::string FormatReportLine(std::string_view label, std::size_t controllers,
                             const MemoryStats& stats);

}  // namespace zelm
