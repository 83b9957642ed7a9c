#include "web/filter_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

#include "base/utf.h"
#include "model/json_reader.h"
#include "web/ad_blocker.h"
#include "web/builtin_filters.h"
#include "web/filter_engine.h"
#include "web/filter_list_file.h"

namespace zelm {

const char* const kFilterCheckUsage =
    "usage: zelm-adblock [--no-builtin] [--no-ultra-light] LIST... < requests.jsonl\n"
    "       zelm-adblock [--no-builtin] LIST... --cosmetic HOST [CLASS... #ID...]\n"
    "       zelm-adblock [--no-builtin] LIST... --cosmetic-lines < frames.txt\n"
    "\n"
    "Decides each request ({\"url\", \"frameUrl\", \"type\"} a line; a \"document\" is a frame)\n"
    "as the browser does with these lists: \"block\" or \"allow\", a tab and the deciding rule,\n"
    "then the median and 99th-percentile decision time. By default the browser's built-in\n"
    "list is included, with the telemetry rules of ultra-light mode (on by default).\n"
    "\n"
    "  --no-builtin       leave out the built-in list and the telemetry rules\n"
    "  --no-ultra-light   leave out the telemetry rules (ultra-light mode off)\n"
    "  --cosmetic HOST    print the selectors hidden in a frame of HOST holding the given\n"
    "                     classes (CLASS or .CLASS) and ids (#ID), one a line\n"
    "  --cosmetic-lines   the same for each input line \"HOST [CLASS... #ID...]\", the\n"
    "                     selectors of each on one line, separated by tabs\n"
    "\n"
    "On stderr: each list's rules and what was skipped in it (unsupported options, rules\n"
    "too short or generic to be meant, procedural element hiding, broken lines), then the\n"
    "rule count, the lists' memory and their load time (load_cpu_ms, load_wall_ms).\n";

namespace {

std::int64_t Percentile(std::vector<std::int64_t>& sorted, double fraction) {
  if (sorted.empty()) return 0;
  const auto index = static_cast<std::size_t>(std::llround(fraction * static_cast<double>(sorted.size() - 1)));
  return sorted[std::min(index, sorted.size() - 1)];
}

void PrintCounts(std::ostream& err, const std::string& name, const FilterListCounts& counts) {
  err << "list=" << name << " rules=" << counts.rules << " cosmetic=" << counts.cosmetic.hide + counts.cosmetic.unhide
      << " unsupported=" << counts.unsupported << " too_generic=" << counts.tooGeneric
      << " cosmetic_extended=" << counts.cosmetic.extended << " cosmetic_invalid=" << counts.cosmetic.invalid << '\n';
}

// The selectors of one frame of `host`, in order.
std::vector<std::string_view> FrameSelectors(const FilterEngine& engine, std::string_view host,
                                             const std::vector<std::string>& keys) {
  std::vector<std::string_view> classes, ids;
  for (const std::string& key : keys) {
    if (key.starts_with('#')) {
      if (key.size() > 1) ids.push_back(std::string_view(key).substr(1));
    } else {
      const std::string_view name = key.starts_with('.') ? std::string_view(key).substr(1) : std::string_view(key);
      if (!name.empty()) classes.push_back(name);
    }
  }
  const std::string frameUrl = "https://" + std::string(host) + "/";
  CosmeticAnswer answer = engine.Cosmetics({frameUrl, true, classes, ids, {}});
  std::sort(answer.selectors.begin(), answer.selectors.end());
  return std::move(answer.selectors);
}

int DecideRequests(const AdBlocker& blocker, bool ultraLight, std::istream& in, std::ostream& out, std::ostream& err) {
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
    // The browser's engine hands addresses over as UTF-16.
    const std::u16string url16 = Utf8ToUtf16(url->stringValue, UtfRule::Strict);
    const std::u16string frame16 = frame != nullptr && frame->kind == JsonKind::String
                                       ? Utf8ToUtf16(frame->stringValue, UtfRule::Strict)
                                       : std::u16string();
    WebRequestView request{url16, frame16, ResourceType::Other};
    if (type != nullptr && type->kind == JsonKind::String) {
      // A recorded crawl calls a frame's page "document"; the engine
      // reports it as a frame, as the blocker then sees it.
      request.type =
          type->stringValue == "document" ? ResourceType::Subdocument : ResourceTypeFromName(type->stringValue);
    }

    const auto start = std::chrono::steady_clock::now();
    const BlockDecision decision = blocker.Decide(request, ultraLight);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
    out << (decision.block ? "block\t" : "allow\t") << decision.rule << '\n';
  }
  std::sort(times.begin(), times.end());
  out << "requests=" << times.size() << " median_ns=" << Percentile(times, 0.5)
      << " p99_ns=" << Percentile(times, 0.99) << '\n';
  return 0;
}

void AnswerFrameLines(const FilterEngine& engine, std::istream& in, std::ostream& out) {
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
      const auto end = std::min(line.find_first_of(" \t\r", at), line.size());
      if (end > at) words.push_back(line.substr(at, end - at));
      at = end + 1;
    }
    if (!words.empty()) {
      const std::string host = words.front();
      words.erase(words.begin());
      const std::vector<std::string_view> selectors = FrameSelectors(engine, host, words);
      for (std::size_t i = 0; i < selectors.size(); ++i) out << (i == 0 ? "" : "\t") << selectors[i];
    }
    out << '\n';
  }
}

}  // namespace

std::optional<FilterCheckOptions> ParseFilterCheckArguments(const std::vector<std::string>& arguments,
                                                            std::string& error) {
  FilterCheckOptions options;
  error.clear();
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--help" || argument == "-h") return std::nullopt;
    if (argument == "--no-builtin") {
      options.builtIn = false;
      options.ultraLight = false;
    } else if (argument == "--no-ultra-light") {
      options.ultraLight = false;
    } else if (argument == "--cosmetic-lines") {
      options.cosmeticLines = true;
    } else if (argument == "--cosmetic") {
      if (i + 1 >= arguments.size()) {
        error = "--cosmetic needs a host";
        return std::nullopt;
      }
      options.cosmeticHost = arguments[i + 1];
      options.cosmeticKeys.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 2, arguments.end());
      break;
    } else if (argument.starts_with("--")) {
      error = "unknown option " + argument;
      return std::nullopt;
    } else {
      options.lists.push_back(argument);
    }
  }
  if (options.lists.empty() && !options.builtIn) {
    error = "no list to check";
    return std::nullopt;
  }
  return options;
}

int RunFilterCheck(const FilterCheckOptions& options, std::istream& in, std::ostream& out, std::ostream& err) {
  // Loading is reading, parsing and indexing every list; its processor
  // time says what it costs, its wall time what a user waits on a busy
  // machine.
  const auto loadStart = std::chrono::steady_clock::now();
  const std::clock_t loadCpuStart = std::clock();
  FilterEngineBuilder builder;
  if (options.builtIn) AddBuiltInLists(builder);
  std::vector<FilterListCounts> counts;
  for (const std::string& path : options.lists) {
    LargeText text;
    if (const ListFileResult read = ReadFilterListFile(path, FollowLinks::Yes, text); !read) {
      err << path << ": " << ListFailureText(read) << '\n';
      return 2;
    }
    counts.push_back(builder.AddList(text));
  }
  AdBlocker blocker;
  blocker.SetLists(builder.Build());
  const std::shared_ptr<const FilterEngine> engine = blocker.Lists();
  const double loadCpuMs = 1000.0 * static_cast<double>(std::clock() - loadCpuStart) / CLOCKS_PER_SEC;
  const auto loadTime = std::chrono::steady_clock::now() - loadStart;
  // On stderr, so the answers on stdout stay one line each.
  for (std::size_t i = 0; i < counts.size(); ++i) PrintCounts(err, options.lists[i], counts[i]);
  err << "rules=" << engine->RuleCount() << " cosmetic_rules=" << engine->CosmeticRuleCount()
      << " memory_kib=" << engine->MemoryBytes() / 1024 << " load_cpu_ms=" << std::llround(loadCpuMs)
      << " load_wall_ms=" << std::chrono::duration_cast<std::chrono::milliseconds>(loadTime).count() << '\n';

  if (options.cosmeticHost) {
    for (std::string_view selector : FrameSelectors(*engine, *options.cosmeticHost, options.cosmeticKeys)) {
      out << selector << '\n';
    }
    return 0;
  }
  if (options.cosmeticLines) {
    AnswerFrameLines(*engine, in, out);
    return 0;
  }
  return DecideRequests(blocker, options.ultraLight, in, out, err);
}

}  // namespace zelm
