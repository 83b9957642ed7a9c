// What mode this process runs in (private window, scripted scenario) and
// where its files live. Both are read once at start and never change.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelm {

enum class ScenarioKind : std::int32_t { None = 0, E003, E004, E005, E006, Benchmark };

struct LaunchOptions {
  bool isPrivate = false;
  ScenarioKind scenario = ScenarioKind::None;
  std::string reportPath;  // empty when no scenario is selected
};

// Paths are native Linux file names (UTF-8 bytes).
struct DataPaths {
  std::string userDataFolder;
  std::string sessionPath;
  std::string vaultPath;
};

// The program's arguments (without the program name) split in two: the
// options, joined by single spaces into the tail that selects the mode, and
// the addresses to open, in order, as given (UTF-8 bytes). An argument is an
// address when it is not empty, does not start with '-' and is not the
// value of one of Qt's own options ("-style fusion"); everything after
// "--webEngineArgs" belongs to the web engine and is never an address. An
// address never selects a mode, whatever it contains. (Read before Qt
// starts, so a later start can hand its addresses over at once.)
struct CommandLine {
  std::string optionTail;
  std::vector<std::string> addresses;
};
CommandLine SplitCommandLine(const std::vector<std::string>& arguments);

// Options are plain case-sensitive substrings of the command line tail, so
// they count wherever they occur, also inside a longer word.
LaunchOptions ParseLaunchOptions(std::string_view commandLineTail, const std::string& exeDirectory);
LaunchOptions ParseLaunchOptions(std::string_view commandLineTail);

DataPaths DeriveDataPaths(const std::string& exeDirectory);
DataPaths DeriveDataPaths();

}  // namespace zelm
