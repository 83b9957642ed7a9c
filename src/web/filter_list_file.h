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

enum class ListFailure {
  None,
  Missing,         // nothing at the path
  SymbolicLink,    // a link where links are not followed
  NotRegularFile,  // a folder, a FIFO or a device
  TooLarge,        // above kMaxFilterListBytes
  TooManyLines,    // above kMaxFilterListLines
  Unreadable,      // any other failure of the system (errno in `error`)
};

struct [[nodiscard]] ListFileResult {
  ListFailure failure = ListFailure::None;
  int error = 0;
  explicit operator bool() const { return failure == ListFailure::None; }
};

// The reason in words, as the list check tool prints it and the lists'
// status keeps it: "missing", "not a regular file", "larger than 64 MB"...
std::string ListFailureText(const ListFileResult& result);

// Reads the list at `path` into `text`; on failure `text` is empty and the
// result says why.
ListFileResult ReadFilterListFile(const std::string& path, FollowLinks follow, std::string& text);
// The same into memory for large arrays: the big public lists load faster
// there (see filter_memory.h).
ListFileResult ReadFilterListFile(const std::string& path, FollowLinks follow, LargeText& text);

// The size and line limits, for text that did not come from a file (a
// download).
ListFileResult FilterListWithinLimits(std::string_view text);

}  // namespace zelm
