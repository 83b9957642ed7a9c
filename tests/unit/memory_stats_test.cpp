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
