// The environment variables the setup program reads. main() captures them
// once, so the installer can run against any home folder in tests.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelm {

using Environment = std::map<std::string, std::string, std::less<>>;

// Reads a NUL-terminated "NAME=value" array such as the one main() gets.
Environment EnvironmentFromEnvp(const char* const* envp);

// The value of `name`, "" when it is not set.
std::string GetVariable(const Environment& environment, std::string_view name);

}  // namespace zelm
