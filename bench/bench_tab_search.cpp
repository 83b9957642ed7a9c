// One keystroke of tab search in the command bar: 1,000 open tabs in 10
// spaces with realistic titles and addresses, a query typed letter by
// letter. Each keystroke is timed on its own, by the wall clock and by the
// thread's CPU clock (on a shared machine the wall clock also counts the
// time the thread waited for a core); medians and 99th percentiles are
// reported as counters in microseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "app/tab_search.h"

namespace zelm {
namespace {

std::u16string U16(const std::string& s) { return {s.begin(), s.end()}; }

BrowserState MakeThousandTabs() {
  static const char* const kWords[] = {"Relatório", "mensal", "Previsão", "tempo", "Receita", "bolo",
                                       "Documentação", "API", "Notícias", "economia", "Planilha", "custos",
                                       "Viagem", "Lisboa", "Curso", "Python", "Pull", "request", "Fatura",
                                       "energia"};
  static const char* const kHosts[] = {"docs.example.com", "news.example.org", "www.receitas.example",
                                       "github.example", "mail.example.com", "wiki.example.net"};
  BrowserState state;
  for (int s = 0; s < 10; ++s) {
    const std::uint64_t space = state.AddSpace(U16("Espaço " + std::to_string(s)));
    const std::uint64_t folder = state.AddFolder(space, u"Pasta");
    for (int t = 0; t < 100; ++t) {
      const int n = s * 100 + t;
      std::string title = std::string(kWords[n % 20]) + " " + kWords[(n * 7 + 3) % 20] + " " + std::to_string(n);
      std::string url = "https://" + std::string(kHosts[n % 6]) + "/item/" + std::to_string(n * 13);
      const TabId id = state.AddTab(space, U16(title), U16(url), t < 4, t % 10 == 5 ? std::optional(folder) : std::nullopt);
      state.FindTab(id)->lastActive = (n * 7919) % 1000;
    }
  }
  return state;
}

double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

void Percentiles(benchmark::State& bench, std::vector<double> micros, const std::string& clock) {
  std::sort(micros.begin(), micros.end());
  bench.counters["median_" + clock + "_us"] = micros[micros.size() / 2];
  bench.counters["p99_" + clock + "_us"] = micros[micros.size() * 99 / 100];
}

void BM_TabSearchKeystroke(benchmark::State& bench) {
  const BrowserState state = MakeThousandTabs();
  const std::vector<std::u16string> typed = {u"relatorio 5", u"python", u"docs.example", u"fatura energia",
                                             u"zzz", u"pcl"};
  std::vector<double> micros, cpuMicros;
  std::size_t found = 0;
  for (auto _ : bench) {
    for (const std::u16string& query : typed) {
      for (std::size_t n = 1; n <= query.size(); ++n) {
        const double cpuStart = ThreadCpuMicros();
        const auto start = std::chrono::steady_clock::now();
        const std::vector<TabMatch> matches = SearchTabs(state, std::u16string_view(query).substr(0, n));
        const auto end = std::chrono::steady_clock::now();
        cpuMicros.push_back(ThreadCpuMicros() - cpuStart);
        benchmark::DoNotOptimize(matches.data());
        found += matches.size();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
      }
    }
  }
  bench.counters["keystrokes"] = static_cast<double>(micros.size());
  Percentiles(bench, micros, "wall");
  Percentiles(bench, cpuMicros, "cpu");
  bench.counters["matches_per_keystroke"] = static_cast<double>(found) / static_cast<double>(micros.size());
}

BENCHMARK(BM_TabSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace
}  // namespace zelm

BENCHMARK_MAIN();
