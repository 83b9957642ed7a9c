/*
 * Builds paths by text alone; only ExeDirectory asks the system.
 */
#include "base/paths.h"

#include <array>
#include <climits>
#include <unistd.h>

namespace zelm {

std::string JoinPath(std::string_view left, std::string_view right) {
  std::string joined(left);
  // An empty `left` adds no slash, so "" and "b" give the relative "b", not "/b".
  if (!joined.empty() && joined.back() != '/') joined += '/';
  joined += right;
  return joined;
}

std::string DirectoryOfExecutable(std::string_view exePath) {
  const auto cut = exePath.find_last_of('/');
  if (exePath.empty() || cut == std::string_view::npos) return ".";
  return std::string(exePath.substr(0, cut));
}

std::string ExeDirectory() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  // readlink cuts a long path silently, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return ".";
  return DirectoryOfExecutable(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
}

}  // namespace zelm
