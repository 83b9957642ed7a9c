// A name a server suggests and the download's address (UTF-16 from the
// input's bytes, split at the first zero unit) become a file name: whatever
// they hold, it stays one plain name in the download folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/download_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  const std::size_t split = units.find(u'\0');
  const std::u16string suggested = units.substr(0, split);
  const std::u16string url = split == std::u16string::npos ? u"" : units.substr(split + 1);
  const zelm::DownloadName name = zelm::NameDownload(suggested, url);
  const std::string whole = name.stem + name.extension;
  if (name.stem.empty() || name.stem.front() == '.' || name.stem.front() == ' ' ||
      whole.find('/') != std::string::npos) {
    std::abort();
  }
  if (!name.extension.empty() && (name.extension.front() != '.' || name.extension.size() < 2)) std::abort();
  for (unsigned char c : whole) {
    if (c < 0x20 || c == 0x7F) std::abort();
  }
  return 0;
}
