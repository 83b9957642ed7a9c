// One memory measurement of a process tree like the browser's: this
// process with 30 child processes (sleeping programs standing in for the
// web engine's helpers), measured from the real /proc.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

#include "web/memory_sampler.h"

extern char** environ;

namespace zelm {
namespace {

constexpr int kChildren = 30;

class SleepingChildren {
 public:
  SleepingChildren() {
    char program[] = "sleep";
    char seconds[] = "600";
    char* argv[] = {program, seconds, nullptr};
    for (int i = 0; i < kChildren; ++i) {
      pid_t pid = 0;
      if (::posix_spawnp(&pid, "sleep", nullptr, nullptr, argv, environ) == 0) pids_.push_back(pid);
    }
  }
  ~SleepingChildren() {
    for (pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  std::size_t count() const { return pids_.size(); }

 private:
  std::vector<pid_t> pids_;
};

void BM_CollectMemoryStats(benchmark::State& state) {
  const SleepingChildren children;
  MemoryStats stats;
  for (auto _ : state) {
    stats = CollectMemoryStats();
    benchmark::DoNotOptimize(stats);
  }
  if (stats.webViewProcessCount < children.count()) state.SkipWithError("children not all measured");
  state.counters["children"] = static_cast<double>(stats.webViewProcessCount);
}

BENCHMARK(BM_CollectMemoryStats)->Unit(benchmark::kMicrosecond)->Repetitions(5);

}  // namespace
}  // namespace zelm

BENCHMARK_MAIN();
