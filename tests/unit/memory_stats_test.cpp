// Measuring the browser's process tree from /proc, and the report line.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "web/memory_sampler.h"

namespace zelm {
namespace {

// tests/fixtures/proc/tree: the browser is 100; 101 is its child, 102 a
// grandchild whose name holds ") 7 (", 106 a great-grandchild without a
// VmSwap line. Left out: 103 (zombie, no memory lines), 104 (parent gone),
// 105 (exited before its status was read), 107 (unreadable stat) and its
// child 108, 200 (not ours).
const std::string kTree = std::string(ZELM_FIXTURE_DIR) + "/proc/tree";

TEST(MemoryStatsCollect, SumsTheDescendantsThatCanBeMeasured) {
  const MemoryStats s = CollectMemoryStats(kTree, 100);
  EXPECT_DOUBLE_EQ(s.shellWorkingSetMB, 100.0);
  EXPECT_DOUBLE_EQ(s.shellPrivateMB, 21.0);  // RssAnon 20 MiB + VmSwap 1 MiB
  EXPECT_EQ(s.webViewProcessCount, 3u);
  EXPECT_DOUBLE_EQ(s.webViewWorkingSetMB, 50.0 + 10.0 + 2.0);
  EXPECT_DOUBLE_EQ(s.webViewPrivateMB, 10.0 + 5.5 + 1.0);
  EXPECT_DOUBLE_EQ(s.totalWorkingSetMB, 162.0);
  EXPECT_DOUBLE_EQ(s.totalPrivateMB, 37.5);
}

TEST(MemoryStatsCollect, SubtreeAndMissingRootsAreMeasuredAsTheyAre) {
  const MemoryStats leaf = CollectMemoryStats(kTree, 106);  // no descendants
  EXPECT_EQ(leaf.webViewProcessCount, 0u);
  EXPECT_DOUBLE_EQ(leaf.totalWorkingSetMB, leaf.shellWorkingSetMB);
  EXPECT_DOUBLE_EQ(leaf.totalPrivateMB, 1.0);

  const MemoryStats zombie = CollectMemoryStats(kTree, 103);  // itself unmeasurable
  EXPECT_EQ(zombie.webViewProcessCount, 0u);
  EXPECT_DOUBLE_EQ(zombie.totalWorkingSetMB, 0.0);

  const MemoryStats none = CollectMemoryStats("/nonexistent/proc", 100);
  EXPECT_EQ(none.webViewProcessCount, 0u);
  EXPECT_DOUBLE_EQ(none.totalPrivateMB, 0.0);
}

TEST(MemoryStatsCollect, SeesThisProcessAndAChildInTheRealProc) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  const MemoryStats s = CollectMemoryStats();
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_GT(s.shellWorkingSetMB, 1.0);
  EXPECT_GT(s.shellPrivateMB, 0.0);
  EXPECT_GE(s.webViewProcessCount, 1u);
  EXPECT_GT(s.webViewWorkingSetMB, 0.0);
}

// The machine's memory, narrowed by cgroup limits.
TEST(SystemMemoryRead, MeminfoAndEveryCgroupLimitAboveTheProcess) {
  // tests/fixtures/proc/limited: 16 000 000 kB in all, 8 000 000 kB
  // available; the process's group has no limit, the one above it 2 GiB with
  // 1 GiB in use.
  const auto memory = ReadSystemMemory(std::string(ZELM_FIXTURE_DIR) + "/proc/limited",
                                       std::string(ZELM_FIXTURE_DIR) + "/cgroup");
  ASSERT_TRUE(memory.has_value());
  EXPECT_EQ(memory->totalBytes, 2147483648u);
  EXPECT_EQ(memory->availableBytes, 1073741824u);
  EXPECT_FALSE(ReadSystemMemory("/nonexistent/proc", "/nonexistent").has_value());
  // No cgroup files at all: the machine's figures.
  const auto machine = ReadSystemMemory(std::string(ZELM_FIXTURE_DIR) + "/proc/limited", "/nonexistent");
  ASSERT_TRUE(machine.has_value());
  EXPECT_EQ(machine->totalBytes, 16000000ULL * 1024);
  EXPECT_EQ(machine->availableBytes, 8000000ULL * 1024);
}

TEST(SystemMemoryRead, ParsesOrRefuses) {
  const std::string meminfo = "MemTotal: 1000 kB\nMemAvailable:  400 kB\n";
  const struct {
    const char* name;
    std::string meminfo;
    std::vector<CgroupMemoryFiles> limits;
    std::optional<SystemMemory> expected;
  } cases[] = {
      {"machine only", meminfo, {}, SystemMemory{400 * 1024, 1000 * 1024}},
      {"no limit", meminfo, {{"max\n", "5000\n"}}, SystemMemory{400 * 1024, 1000 * 1024}},
      {"tighter limit", meminfo, {{"204800\n", "102400\n"}}, SystemMemory{102400, 204800}},
      {"group over its limit", meminfo, {{"204800", "999999"}}, SystemMemory{0, 204800}},
      {"looser limit", meminfo, {{"99999999", "0"}}, SystemMemory{400 * 1024, 1000 * 1024}},
      {"available above total", "MemTotal: 10 kB\nMemAvailable: 20 kB\n", {}, SystemMemory{10240, 10240}},
      {"no MemAvailable", "MemTotal: 1000 kB\nMemFree: 400 kB\n", {}, std::nullopt},
      {"no total", "MemAvailable: 400 kB\n", {}, std::nullopt},
      {"zero total", "MemTotal: 0 kB\nMemAvailable: 0 kB\n", {}, std::nullopt},
      {"negative", "MemTotal: 1000 kB\nMemAvailable: -4 kB\n", {}, std::nullopt},
      {"limit not a number", meminfo, {{"lots", "1"}}, std::nullopt},
      {"usage missing", meminfo, {{"204800", ""}}, std::nullopt},
      {"beyond any machine", "MemTotal: 99999999999999 kB\nMemAvailable: 1 kB\n", {}, std::nullopt},
      {"empty", "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseSystemMemory(c.meminfo, c.limits), c.expected) << c.name;
  }
}

TEST(SystemMemoryRead, ShortOfMemoryBelowTheThreshold) {
  const SystemMemory memory{150, 1000};  // 15 % available
  EXPECT_FALSE(IsShortOfMemory(memory, 15));
  EXPECT_TRUE(IsShortOfMemory(memory, 16));
  EXPECT_FALSE(IsShortOfMemory({0, 1000}, 0));  // 0 turns it off
  EXPECT_TRUE(IsShortOfMemory({0, 1000}, 1));
  // Sizes of a large machine do not overflow.
  EXPECT_TRUE(IsShortOfMemory({1ULL << 40, 1ULL << 45}, 15));
}

TEST(MemoryStatsReport, LineCarriesOneDecimalAndNoGrouping) {
  MemoryStats zero;
  EXPECT_EQ(FormatReportLine("1_IDLE", 0, zero),
            "1_IDLE | controllers=0 | wv2_procs=0 | shell_priv=0.0MB | total_ws=0.0MB total_priv=0.0MB\n");

  MemoryStats s;
  s.webViewProcessCount = 12;
  s.shellPrivateMB = 12.34;
  s.totalWorkingSetMB = 410.0;
  s.totalPrivateMB = 123456.78;
  EXPECT_EQ(FormatReportLine("3_20_ACTIVE_TABS", 20, s),
            "3_20_ACTIVE_TABS | controllers=20 | wv2_procs=12 | shell_priv=12.3MB | "
            "total_ws=410.0MB total_priv=123456.8MB\n");
}

}  // namespace
}  // namespace zelm
