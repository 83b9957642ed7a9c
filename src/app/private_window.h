// Private windows: each is an independent ZelmBrowser process started with
// "--private". It reads and writes no session, never touches the vault and
// browses with an off-the-record profile.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

#include "model/browser_state.h"

namespace zelm {

// The new process's argument vector: the executable, "--private", the
// theme of the window that opens it when that is dark, and the engine
// switches this process got after "--webEngineArgs" (so that a host mapping
// or a certificate rule reaches the private window as well); never an
// address or another option.
std::vector<std::string> PrivateWindowArguments(const std::string& executable,
                                                const std::vector<std::string>& ownArguments, Theme theme);

// This process's arguments after the program name, as the kernel has them.
std::vector<std::string> ReadOwnArguments();

class PrivateWindows {
 public:
  // Starts a private window in `theme` with posix_spawn (no shell, no
  // quoting) in this process's environment and folder. Failures are
  // silent: no window.
  void Open(Theme theme);
  // Collects the exit status of private windows that have ended, so none
  // lingers as a zombie. The windows are otherwise not tracked.
  void ReapExited();

 private:
  std::vector<pid_t> started_;
};

}  // namespace zelm
