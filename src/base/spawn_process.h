// Starts programs with posix_spawn: an argument vector goes straight to the
// new process, so no shell ever sees (or reinterprets) a path.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelm {

// Spawns argv[0] with `argv` in `workingFolder` and the environment `envp`.
// The process id, or nothing when it could not be started.
std::optional<pid_t> SpawnProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
                                  char* const* envp);

}  // namespace zelm
