// ZelmSetup: installs the browser it carries for the current user, registers
// it, and removes it again. The same program, copied into the install folder
// as "Uninstall", is the uninstaller, and removes itself with the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "setup/setup_environment.h"
#include "setup/setup_ports.h"

namespace zelm {

inline constexpr int kSetupExitOk = 0;
inline constexpr int kSetupExitNoDataFolder = 1;
inline constexpr int kSetupExitBrowserNotWritten = 2;
// A link, a FIFO, a folder or someone else's file stands where the installer
// would write; nothing was written.
inline constexpr int kSetupExitTargetRefused = 3;
// The uninstaller kept files it did not recognise as its own.
inline constexpr int kSetupExitFilesKept = 4;

struct SetupOptions {
  bool uninstall = false;  // "--uninstall"
  bool silent = false;     // "--silent": no box at all, every question answered Yes, nothing started
};

// The options are plain case-sensitive substrings of the whole command line
// (program name included), so they count wherever they occur.
SetupOptions ParseSetupOptions(std::string_view commandLine);

// argv joined by single blanks: the whole command line the options are
// looked for in.
std::string JoinCommandLine(int argc, const char* const* argv);

// The files the setup program carries inside itself.
struct SetupPayload {
  std::string_view browser;  // the complete ZelmBrowser executable
  std::string_view licence;  // the licence text
};

struct SetupContext {
  Environment environment;
  SetupPayload payload;
  std::string selfExecutable;                  // the running program ("/proc/self/exe")
  std::vector<std::string> runtimeCandidates;  // see WebEngineProcessCandidates
  SetupDialogs& dialogs;
  ProgramLauncher& launcher;
};

// Runs the installer or, with "--uninstall" or as the installed
// "Uninstall", the uninstaller; the result is the process's exit code.
int RunSetup(std::string_view commandLine, const SetupContext& context);

int RunInstallation(bool silent, const SetupContext& context);
// Asks "Remover o Zelm Browser?" unless silent, then removes every file of
// the installation it recognises by content, itself last, and the folders
// left empty; the browser's data folder stays.
int RunUninstallation(bool silent, const SetupContext& context);

}  // namespace zelm
