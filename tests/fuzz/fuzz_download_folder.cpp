// Any text as a user-dirs.dirs file: the folder it yields, if any, is an
// absolute path with no ".." part, no variable left and no control
// character, and never the home folder itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/download_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::string_view home = "/home/ana";
  const auto folder = zelm::ParseUserDirsDownloadFolder(text, home);
  if (!folder) return 0;
  if (folder->empty() || folder->front() != '/' || *folder == home || folder->find('$') != std::string::npos) {
    std::abort();
  }
  if (folder->find("/../") != std::string::npos || folder->ends_with("/..")) std::abort();
  for (unsigned char c : *folder) {
    if (c < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
