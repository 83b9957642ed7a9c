#include "setup/spawn_launcher.h"

#include "base/spawn_process.h"

namespace zelm {

bool SpawnLauncher::Start(const std::string& program, const std::string& workingFolder) {
  return SpawnProcess({program}, workingFolder, envp_).has_value();
}

}  // namespace zelm
