#include "app/launch_options.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/paths.h"

namespace zelm {
namespace {

// Qt's own options that take the next argument as their value, with one
// dash or two ("-style fusion", "--platform xcb").
bool TakesAToolkitValue(std::string_view argument) {
  static constexpr std::array<std::string_view, 15> kOptions{
      "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
      "qwindowicon", "qwindowtitle", "display", "name", "geometry", "title", "icon", "session", "style", "stylesheet"};
  if (argument.empty() || argument.front() != '-') return false;
  argument.remove_prefix(argument.substr(0, 2) == "--" ? 2 : 1);
  for (const std::string_view option : kOptions) {
    if (argument == option) return true;
  }
  return false;
}

}  // namespace

bool IsEngineArgumentsMarker(std::string_view argument) {
  // Qt matches the marker without regard to case; so do we.
  static constexpr std::string_view kMarker = "--webengineargs";
  return argument.size() == kMarker.size() &&
         std::equal(argument.begin(), argument.end(), kMarker.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

CommandLine SplitCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::vector<std::string> options;
  bool afterMarker = false, toolkitValue = false, onlyAddresses = false;
  for (const std::string& argument : arguments) {
    const bool isValue = std::exchange(toolkitValue, false);
    if (!onlyAddresses && argument == "--") {
      onlyAddresses = true;
      continue;
    }
    const bool marker = !afterMarker && IsEngineArgumentsMarker(argument);
    const bool engineSwitch = !onlyAddresses && (marker || (afterMarker && argument.starts_with("--")));
    const bool option = !onlyAddresses && !engineSwitch && (isValue || argument.empty() || argument.front() == '-');
    if (!engineSwitch && !option) {
      line.addresses.push_back(argument);
      continue;
    }
    if (!line.optionTail.empty()) line.optionTail += ' ';
    line.optionTail += argument;
    if (engineSwitch) {
      afterMarker = true;
      line.engineArguments.push_back(argument);
      continue;
    }
    toolkitValue = TakesAToolkitValue(argument);
    line.help = line.help || argument == "--help" || argument == "-h";
    options.push_back(argument);
  }
  line.toolkitArguments = std::move(options);
  line.toolkitArguments.insert(line.toolkitArguments.end(), line.engineArguments.begin(), line.engineArguments.end());
  return line;
}

LaunchOptions ParseLaunchOptions(std::string_view tail, const std::string& exeDirectory) {
  struct ScenarioOption {
    std::string_view option;
    ScenarioKind kind;
    std::string_view reportName;
  };
  // Earlier rows win when several options are present.
  static constexpr std::array<ScenarioOption, 5> kScenarios{{
      {"--verify-e003", ScenarioKind::E003, "/verify_e003_report.txt"},
      {"--verify-e004", ScenarioKind::E004, "/verify_e004_report.txt"},
      {"--verify-e005", ScenarioKind::E005, "/verify_e005_report.txt"},
      {"--verify-e006", ScenarioKind::E006, "/verify_e006_report.txt"},
      {"--benchmark-v1", ScenarioKind::Benchmark, "/benchmark_v1_report.txt"},
  }};

  LaunchOptions options;
  options.isPrivate = tail.find("--private") != std::string_view::npos;
  if (tail.find("--theme=dark") != std::string_view::npos) options.privateTheme = Theme::Dark;
  for (const auto& row : kScenarios) {
    if (tail.find(row.option) == std::string_view::npos) continue;
    options.scenario = row.kind;
    options.reportPath = exeDirectory + std::string(row.reportName);
    if (row.kind == ScenarioKind::E006) options.isPrivate = true;
    break;
  }
  return options;
}

LaunchOptions ParseLaunchOptions(std::string_view tail) { return ParseLaunchOptions(tail, ExeDirectory()); }

DataPaths DeriveDataPaths(const std::string& exeDirectory) {
  const std::string folder = JoinPath(exeDirectory, "zelm_userdata");
  return {exeDirectory + "/zelm_userdata", JoinPath(folder, "session.json"), JoinPath(folder, "vault.bin")};
}

DataPaths DeriveDataPaths() { return DeriveDataPaths(ExeDirectory()); }

}  // namespace zelm
