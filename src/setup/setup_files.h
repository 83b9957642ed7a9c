// File operations of the installer beyond the safe replace: telling a
// running program, recognising what the installer wrote, and removing it
// without following a link anywhere.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/safe_file.h"

namespace zelm {

// True when both paths name the same existing file (same device and inode),
// whatever symbolic links or spellings lead there.
bool IsSameFile(const std::string& a, const std::string& b);

std::optional<std::uint64_t> FileSize(const std::string& path);

// True when `path` is a program some process is running: Linux refuses to
// open it for writing (ETXTBSY). The probe writes nothing.
bool IsRunningProgram(const std::string& path);

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

// Whether a file's content is one the installer wrote.
using ContentCheck = std::function<bool(std::string_view content)>;

enum class Removal { Removed, Absent, Kept };
struct RemovalResult {
  Removal removal = Removal::Absent;
  std::u16string reason;  // why a file was kept
};

// Removes `path` only when it is a regular file of this user whose content
// `recognised` accepts (read up to `maxBytes`). Its folder is opened
// without following a link, and the file is checked and removed through
// that folder, so a planted link leads nowhere.
RemovalResult RemoveRecognisedFile(const std::string& path, const ContentCheck& recognised,
                                   std::uint64_t maxBytes);

}  // namespace zelm
