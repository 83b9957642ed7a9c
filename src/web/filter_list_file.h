// Reading a filter list from disk. Lists come from the network and from
// the user, so the file is checked before any of it is parsed: it must be
// a regular file (a FIFO or a device would block or never end), within
// the size and line limits below.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "web/filter_memory.h"

namespace zelm {

inline constexpr std::size_t kMaxFilterListBytes = 64u * 1024 * 1024;
inline constexpr std::size_t kMaxFilterListLines = 2'000'000;

enum class FollowLinks { No, Yes };

// Reads the list at `path` into `text`. On failure returns false and puts
// a reason for the user into `error` (a missing file says "missing").
bool ReadFilterListFile(const std::string& path, FollowLinks follow, std::string& text, std::string& error);
// The same into memory for large arrays: the big public lists load faster
// there (see filter_memory.h).
bool ReadFilterListFile(const std::string& path, FollowLinks follow, LargeText& text, std::string& error);

// The line limit, for text that did not come from a file (a download).
bool FilterListWithinLimits(std::string_view text, std::string& error);

}  // namespace zelm
