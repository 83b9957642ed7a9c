#include "web/filter_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <istream>
#include <ostream>

#include "model/json_reader.h"
#include "web/filter_engine.h"
#include "web/filter_list_file.h"

namespace zelm {
namespace {

std::int64_t Percentile(std::vector<std::int64_t>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const auto index = static_cast<std::size_t>(std::llround(fraction * static_cast<double>(sorted.size() - 1)));
  return sorted[std::min(index, sorted.size() - 1)];
}

}  // namespace

int RunFilterCheck(const std::vector<std::string>& listPaths, std::istream& in, std::ostream& out,
                   std::ostream& err) {
  // Loading is reading, parsing and indexing every list; its processor
  // time says what it costs, its wall time what a user waits on a busy
  // machine.
  const auto loadStart = std::chrono::steady_clock::now();
  const std::clock_t loadCpuStart = std::clock();
  FilterEngineBuilder builder;
  for (const std::string& path : listPaths) {
    LargeText text;
    if (const ListFileResult read = ReadFilterListFile(path, FollowLinks::Yes, text); !read) {
      err << path << ": " << ListFailureText(read) << '\n';
      return 2;
    }
    builder.AddList(text);
  }
  const std::shared_ptr<const FilterEngine> engine = builder.Build();
  const double loadCpuMs = 1000.0 * static_cast<double>(std::clock() - loadCpuStart) / CLOCKS_PER_SEC;
  const auto loadTime = std::chrono::steady_clock::now() - loadStart;
  // On stderr, so the decisions on stdout stay one line per request.
  err << "rules=" << engine->RuleCount() << " memory_kib=" << engine->MemoryBytes() / 1024
      << " load_cpu_ms=" << std::llround(loadCpuMs)
      << " load_wall_ms=" << std::chrono::duration_cast<std::chrono::milliseconds>(loadTime).count() << '\n';

  std::vector<std::int64_t> times;
  std::string line;
  std::uint64_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line == "\r") continue;
    JsonValue value;
    const JsonValue* url = nullptr;
    if (ParseJsonDocument(line, value)) url = value.Find("url");
    if (url == nullptr || url->kind != JsonKind::String) {
      err << "line " << number << ": not a request (a JSON object with a \"url\" string)\n";
      continue;
    }
    const JsonValue* frame = value.Find("frameUrl");
    const JsonValue* type = value.Find("type");
    BlockRequest request;
    request.url = url->stringValue;
    if (frame != nullptr && frame->kind == JsonKind::String) request.frameUrl = frame->stringValue;
    if (type != nullptr && type->kind == JsonKind::String) request.type = ResourceTypeFromName(type->stringValue);

    const auto start = std::chrono::steady_clock::now();
    const BlockDecision decision = engine->Decide(request);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    out << (decision.block ? "block\t" : "allow\t") << decision.rule << '\n';
  }
  std::sort(times.begin(), times.end());
  out << "requests=" << times.size() << " median_ns=" << Percentile(times, 0.5)
      << " p99_ns=" << Percentile(times, 0.99) << '\n';
  return 0;
}

}  // namespace zelm
