#include "app/private_window.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "base/spawn_process.h"

extern char** environ;

namespace zelm {
namespace {

bool IsEngineArgumentsMarker(const std::string& argument) {
  // Qt matches the marker without regard to case; so do we.
  static constexpr std::string_view kMarker = "--webengineargs";
  return argument.size() == kMarker.size() &&
         std::equal(argument.begin(), argument.end(), kMarker.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? a + 32 : a) == b; });
}

}  // namespace

std::vector<std::string> PrivateWindowArguments(const std::string& executable,
                                                const std::vector<std::string>& ownArguments) {
  std::vector<std::string> argv{executable, "--private"};
  const auto marker = std::find_if(ownArguments.begin(), ownArguments.end(), IsEngineArgumentsMarker);
  argv.insert(argv.end(), marker, ownArguments.end());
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

void PrivateWindows::Open() {
  char path[4096];
  const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return;
  const std::string executable(path, static_cast<std::size_t>(length));
  char folder[4096];
  if (::getcwd(folder, sizeof folder) == nullptr) return;
  const auto pid = SpawnProcess(PrivateWindowArguments(executable, ReadOwnArguments()), folder, environ);
  if (pid) started_.push_back(*pid);
}

void PrivateWindows::ReapExited() {
  std::erase_if(started_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace zelm
