// What mode this process runs in (private window, scripted scenario) and
// where its files live. Both are read once at start and never change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/browser_state.h"

namespace zelm {

enum class ScenarioKind : std::int32_t { None = 0, E003, E004, E005, E006, Benchmark };

struct LaunchOptions {
  bool isPrivate = false;
  ScenarioKind scenario = ScenarioKind::None;
  std::string reportPath;  // empty when no scenario is selected
  // A private window takes the theme of the window that opened it
  // ("--theme=dark"); a normal window keeps the session's.
  Theme privateTheme = Theme::Light;
};

// Paths are native Linux file names (UTF-8 bytes).
struct DataPaths {
  std::string userDataFolder;
  std::string sessionPath;
  std::string vaultPath;
};

// The program's arguments (without the program name), sorted: the addresses
// to open, in order, as given (UTF-8 bytes), and everything else. An
// argument is an address when it is not empty, does not start with '-' and
// is not the value of one of Qt's own options ("-style fusion"), wherever
// it stands. After "--webEngineArgs" (in any case, as Qt reads it) the
// words that start with "--" are the web engine's switches; "--" ends
// them, and every argument after it is an address. An address never
// selects a mode, whatever it contains. (Read before Qt starts, so a later
// start can hand its addresses over at once.)
struct CommandLine {
  // The options and engine switches joined by single spaces: the tail
  // that selects the mode.
  std::string optionTail;
  std::vector<std::string> addresses;
  // What Qt is started with after the program name: the options, then
  // "--webEngineArgs" and the engine switches, so the engine gets exactly
  // those and never an address.
  std::vector<std::string> toolkitArguments;
  // "--webEngineArgs" and the switches after it; empty without the marker.
  std::vector<std::string> engineArguments;
  bool help = false;  // "--help" or "-h" among the options
};
CommandLine SplitCommandLine(const std::vector<std::string>& arguments);
bool IsEngineArgumentsMarker(std::string_view argument);

// Options are plain case-sensitive substrings of the command line tail, so
// they count wherever they occur, also inside a longer word.
LaunchOptions ParseLaunchOptions(std::string_view commandLineTail, const std::string& exeDirectory);
LaunchOptions ParseLaunchOptions(std::string_view commandLineTail);

DataPaths DeriveDataPaths(const std::string& exeDirectory);
DataPaths DeriveDataPaths();

}  // namespace zelm
