#include "app/private_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "app/launch_options.h"
#include "base/spawn_process.h"

extern char** environ;

namespace zelm {
std::vector<std::string> PrivateWindowArguments(const std::string& executable,
                                                const std::vector<std::string>& ownArguments, Theme theme) {
  std::vector<std::string> argv{executable, "--private"};
  if (theme == Theme::Dark) argv.emplace_back("--theme=dark");
  const std::vector<std::string> engine = SplitCommandLine(ownArguments).engineArguments;
  argv.insert(argv.end(), engine.begin(), engine.end());
  return argv;
}

std::vector<std::string> ReadOwnArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) end = bytes.size();
    arguments.emplace_back(bytes, start, end - start);
    start = end + 1;
  }
  if (!arguments.empty()) arguments.erase(arguments.begin());  // the program name
  return arguments;
}

void PrivateWindows::Open(Theme theme) {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  const std::string executable(path, static_cast<std::size_t>(length));
  char folder[4096];
  if (::getcwd(folder, sizeof folder) == nullptr) return;
  const auto pid = SpawnProcess(PrivateWindowArguments(executable, ReadOwnArguments(), theme), folder, environ);
  if (pid) started_.push_back(*pid);
}

void PrivateWindows::ReapExited() {
  std::erase_if(started_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace zelm
