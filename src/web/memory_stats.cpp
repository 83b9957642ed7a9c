#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "web/memory_sampler.h"

namespace zelm {
namespace {

// /proc files are small; one read call returns all of them.
using ProcBuffer = std::array<char, 8192>;

std::optional<std::string_view> ReadProcFile(const std::string& path, ProcBuffer& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::size_t used = 0;
  while (used < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + used, buffer.size() - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      if (n < 0) return std::nullopt;
      return std::string_view(buffer.data(), used);
    }
    used += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return std::string_view(buffer.data(), used);
}

std::optional<std::int64_t> ParseInteger(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// "<pid> (<name>) <state> <ppid> ..."; the name may hold spaces and
// parentheses, so the fields are counted from the last ")".
std::optional<std::int64_t> ParentFromStat(std::string_view stat) {
  const auto close = stat.rfind(')');
  if (close == std::string_view::npos || close + 4 > stat.size()) return std::nullopt;
  return ParseInteger(stat.substr(close + 4));  // skip ") S "
}

// The value in kB of a "Key:   123 kB" line of a status file.
std::optional<std::int64_t> StatusKilobytes(std::string_view status, std::string_view key) {
  std::size_t pos = 0;
  while (pos < status.size()) {
    const auto end = std::min(status.find('\n', pos), status.size());
    const std::string_view line = status.substr(pos, end - pos);
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':') {
      return ParseInteger(line.substr(key.size() + 1));
    }
    pos = end + 1;
  }
  return std::nullopt;
}

struct ProcessLink {
  std::int64_t pid = 0;
  std::int64_t parent = 0;
};

std::vector<ProcessLink> SnapshotProcesses(const std::string& procRoot, ProcBuffer& buffer) {
  std::vector<ProcessLink> links;
  DIR* dir = ::opendir(procRoot.c_str());
  if (dir == nullptr) return links;
  while (const dirent* item = ::readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      continue;
    }
    const std::optional<std::int64_t> pid = ParseInteger(name);
    const auto stat = pid ? ReadProcFile(procRoot + "/" + std::string(name) + "/stat", buffer)
                          : std::nullopt;
    if (!stat) continue;  // exited since the listing
    if (const auto parent = ParentFromStat(*stat)) links.push_back({*pid, *parent});
  }
  ::closedir(dir);
  return links;
}

struct ProcessMemory {
  double workingSetMB = 0;
  double privateMB = 0;
};

std::optional<ProcessMemory> ReadProcessMemory(const std::string& procRoot, std::int64_t pid,
                                               ProcBuffer& buffer) {
  const auto status = ReadProcFile(procRoot + "/" + std::to_string(pid) + "/status", buffer);
  if (!status) return std::nullopt;
  const auto rss = StatusKilobytes(*status, "VmRSS");
  const auto anon = StatusKilobytes(*status, "RssAnon");
  if (!rss || !anon) return std::nullopt;  // zombies and kernel threads have no memory lines
  const std::int64_t swap = StatusKilobytes(*status, "VmSwap").value_or(0);
  return ProcessMemory{static_cast<double>(*rss) / 1024.0,
                       static_cast<double>(*anon + swap) / 1024.0};
}

void AppendFixed1(std::string& out, double value) {
  std::array<char, 64> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, 1);
  out.append(text.data(), result.ptr);
}

}  // namespace

MemoryStats CollectMemoryStats(const std::string& procRoot, std::int64_t selfPid) {
  ProcBuffer buffer;
  const std::vector<ProcessLink> links = SnapshotProcesses(procRoot, buffer);

  // The browser and all its descendants: grow the set until a pass over
  // the snapshot adds nothing.
  std::unordered_set<std::int64_t> tree{selfPid};
  for (bool grew = true; grew;) {
    grew = false;
    for (const ProcessLink& link : links) {
      if (tree.contains(link.parent) && tree.insert(link.pid).second) grew = true;
    }
  }
  std::vector<std::int64_t> pids(tree.begin(), tree.end());
  std::sort(pids.begin(), pids.end());

  MemoryStats stats;
  for (std::int64_t pid : pids) {
    const std::optional<ProcessMemory> memory = ReadProcessMemory(procRoot, pid, buffer);
    if (!memory) continue;
    if (pid == selfPid) {
      stats.shellWorkingSetMB = memory->workingSetMB;
      stats.shellPrivateMB = memory->privateMB;
    } else {
      ++stats.webViewProcessCount;
      stats.webViewWorkingSetMB += memory->workingSetMB;
      stats.webViewPrivateMB += memory->privateMB;
    }
  }
  stats.totalWorkingSetMB = stats.webViewWorkingSetMB + stats.shellWorkingSetMB;
  stats.totalPrivateMB = stats.webViewPrivateMB + stats.shellPrivateMB;
  return stats;
}

MemoryStats CollectMemoryStats() { return CollectMemoryStats("/proc", ::getpid()); }

std::optional<SystemMemory> ParseSystemMemory(std::string_view meminfo,
                                              const std::vector<CgroupMemoryFiles>& limits) {
  const auto total = StatusKilobytes(meminfo, "MemTotal");
  const auto available = StatusKilobytes(meminfo, "MemAvailable");
  // Beyond a pebibyte of memory the figure is not a machine's.
  constexpr std::int64_t kMaxKilobytes = std::int64_t{1} << 40;
  if (!total || !available || *total <= 0 || *total > kMaxKilobytes || *available < 0) return std::nullopt;
  constexpr std::uint64_t kKiB = 1024;
  SystemMemory memory{std::min(static_cast<std::uint64_t>(*available), static_cast<std::uint64_t>(*total)) * kKiB,
                      static_cast<std::uint64_t>(*total) * kKiB};
  for (const CgroupMemoryFiles& files : limits) {
    std::string_view max = files.max;
    while (!max.empty() && (max.back() == '\n' || max.back() == ' ')) max.remove_suffix(1);
    if (max == "max") continue;
    const auto limit = ParseInteger(max);
    const auto used = ParseInteger(files.current);
    if (!limit || !used || *limit <= 0 || *used < 0) return std::nullopt;
    const auto limitBytes = static_cast<std::uint64_t>(*limit);
    const auto usedBytes = static_cast<std::uint64_t>(*used);
    memory.totalBytes = std::min(memory.totalBytes, limitBytes);
    memory.availableBytes = std::min(memory.availableBytes, usedBytes >= limitBytes ? 0 : limitBytes - usedBytes);
  }
  memory.availableBytes = std::min(memory.availableBytes, memory.totalBytes);
  return memory;
}

std::optional<SystemMemory> ReadSystemMemory(const std::string& procRoot, const std::string& cgroupRoot) {
  ProcBuffer buffer;
  const auto meminfo = ReadProcFile(procRoot + "/meminfo", buffer);
  if (!meminfo) return std::nullopt;
  const std::string meminfoText(*meminfo);

  // cgroup v2: the one line "0::/path/of/the/group". The group and every
  // group above it may carry a limit.
  std::vector<std::pair<std::string, std::string>> groupFiles;  // memory.max, memory.current
  if (const auto own = ReadProcFile(procRoot + "/self/cgroup", buffer); own && own->starts_with("0::/")) {
    const std::string_view line = own->substr(0, own->find('\n'));
    std::string group(line.substr(3));
    while (group.find("..") == std::string::npos) {
      if (const auto max = ReadProcFile(cgroupRoot + group + "/memory.max", buffer)) {
        std::string maxText(*max);
        const auto current = ReadProcFile(cgroupRoot + group + "/memory.current", buffer);
        groupFiles.emplace_back(std::move(maxText), current ? std::string(*current) : std::string());
      }
      if (group == "/") break;
      const std::size_t slash = group.rfind('/');
      group.erase(slash == 0 ? 1 : slash);
    }
  }
  std::vector<CgroupMemoryFiles> limits;
  for (const auto& [max, current] : groupFiles) limits.push_back({max, current});
  return ParseSystemMemory(meminfoText, limits);
}

std::optional<SystemMemory> ReadSystemMemory() { return ReadSystemMemory("/proc", "/sys/fs/cgroup"); }

bool IsShortOfMemory(const SystemMemory& memory, std::int32_t thresholdPercent) {
  if (thresholdPercent <= 0) return false;
  return memory.availableBytes * 100 < memory.totalBytes * static_cast<std::uint64_t>(thresholdPercent);
}

std::string FormatReportLine(std::string_view label, std::size_t controllers,
                             const MemoryStats& stats) {
  std::string line(label);
  line += " | controllers=" + std::to_string(controllers);
  line += " | wv2_procs=" + std::to_string(stats.webViewProcessCount);
  line += " | shell_priv=";
  AppendFixed1(line, stats.shellPrivateMB);
  line += "MB | total_ws=";
  AppendFixed1(line, stats.totalWorkingSetMB);
  line += "MB total_priv=";
  AppendFixed1(line, stats.totalPrivateMB);
  line += "MB\n";
  return line;
}

}  // namespace zelm
