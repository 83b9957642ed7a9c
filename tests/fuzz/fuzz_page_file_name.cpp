// A page's title and address (UTF-16 from the input's bytes, split at the
// first zero unit) become a file name: whatever they hold, the name must
// stay one name in the download folder: not empty, no separator, no dot
// name, no control character, not longer than the limit allows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/page_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string units;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    units += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }
  const std::size_t split = units.find(u'\0');
  const std::u16string title = units.substr(0, split);
  const std::u16string url = split == std::u16string::npos ? u"" : units.substr(split + 1);
  const std::string stem = zelm::PageFileStem(title, url);
  if (stem.empty() || stem == "." || stem == ".." || stem.find('/') != std::string::npos ||
      stem.front() == '.' || stem.front() == ' ') {
    std::abort();
  }
  for (unsigned char c : stem) {
    if (c < 0x20 || c == 0x7F) std::abort();
  }
  // Each UTF-16 unit becomes at most three bytes.
  if (stem.size() > 3 * zelm::kMaxStemUnits) std::abort();
  const auto source = zelm::ViewSourceUrl(url);
  if (source && source->substr(12) != url) std::abort();
  return 0;
}
