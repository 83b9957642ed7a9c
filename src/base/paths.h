// Names of files and folders as the program builds them. Paths are native
// Linux file names (UTF-8 bytes).
#pragma once

#include <string>
#include <string_view>

namespace zelm {

// "a" + "b" -> "a/b"; no separator is doubled.
std::string JoinPath(std::string_view left, std::string_view right);

// The folder of the running executable, without a trailing "/"; "." when
// it cannot be read.
std::string ExeDirectory();
// Same rule for a given executable path (the part ExeDirectory adds is the
// readlink of /proc/self/exe).
std::string DirectoryOfExecutable(std::string_view exePath);

}  // namespace zelm
