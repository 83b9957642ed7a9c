// Measuring the memory of the browser process and of every process
// descended from it (the web engine's browser, renderer, GPU and utility
// processes, and private windows started from here).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// How much memory the machine can still give this process, in bytes: the
// system's, or its cgroup's where a memory limit applies.
struct SystemMemory {
  std::uint64_t availableBytes = 0;
  std::uint64_t totalBytes = 0;
  bool operator==(const SystemMemory&) const = default;
};

// From the text of /proc/meminfo ("MemTotal:" and "MemAvailable:" in kB),
// narrowed by each cgroup limit given as the texts of its "memory.max"
// ("max" for none) and "memory.current" files. nullopt when meminfo lacks
// either line or a limit is neither a number nor "max".
struct CgroupMemoryFiles {
  std::string_view max;
  std::string_view current;
};
std::optional<SystemMemory> ParseSystemMemory(std::string_view meminfo,
                                              const std::vector<CgroupMemoryFiles>& limits);
// Reads procRoot/meminfo and the limits of this process's cgroup and of
// every cgroup above it (cgroup v2 under cgroupRoot).
std::optional<SystemMemory> ReadSystemMemory(const std::string& procRoot, const std::string& cgroupRoot);
std::optional<SystemMemory> ReadSystemMemory();

// True when less than `thresholdPercent` % of the total is available; a
// threshold of 0 never is.
bool IsShortOfMemory(const SystemMemory& memory, std::int32_t thresholdPercent);

}  // namespace zelm
