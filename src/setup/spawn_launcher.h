// The installer's program launcher: starts the installed browser through
// SpawnProcess, so no shell ever sees (or reinterprets) its path.
#pragma once

#include <string>

#include "setup/setup_ports.h"

namespace zelm {

class SpawnLauncher : public ProgramLauncher {
 public:
  // `envp` is handed to every started program; it must outlive the launcher.
  explicit SpawnLauncher(char* const* envp) : envp_(envp) {}
  bool Start(const std::string& program, const std::string& workingFolder) override;

 private:
  char* const* envp_;
};

}  // namespace zelm
