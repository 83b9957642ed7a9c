#include "base/spawn_process.h"

#include <spawn.h>

namespace zelm {

std::optional<pid_t> SpawnProcess(const std::vector<std::string>& argv, const std::string& workingFolder,
                                  char* const* envp) {
  if (argv.empty()) return std::nullopt;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  std::optional<pid_t> started;
  pid_t pid = 0;
  // glibc's posix_spawn reports a failed chdir or exec as its own result,
  // so a program that never ran is not mistaken for a started one.
  if (posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str()) == 0 &&
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp) == 0) {
    started = pid;
  }
  posix_spawn_file_actions_destroy(&actions);
  return started;
}

}  // namespace zelm
