// File operations of the installer that the safe replace does not cover.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zelm {

// Creates the missing folders of the parent path, then truncates and writes
// `path` itself, in place. Writing in place (rather than renaming a new
// file over it) is deliberate for the browser: Linux refuses to open an
// executable that is running for writing (ETXTBSY), so an open browser makes
// this fail instead of being replaced underneath its user. `mode` is applied
// to a new and an existing file alike. False for empty `bytes`, or when the
// file could not be opened or completely written.
bool WriteFileInPlace(const std::string& path, std::string_view bytes, mode_t mode);

// True when both paths name the same existing file (same device and inode),
// whatever symbolic links or spellings lead there.
bool IsSameFile(const std::string& a, const std::string& b);

std::optional<std::uint64_t> FileSize(const std::string& path);

}  // namespace zelm
