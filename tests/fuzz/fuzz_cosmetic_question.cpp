// Arbitrary text as a frame's element-hiding question (the address a page
// script asks the browser's own scheme). Reading must never crash or read
// out of bounds, must refuse anything without the token, and what it reads
// keeps within the limits.
#include <cstddef>
#include <cstdint>
#include <string>

#include "web/cosmetic_query.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::u16string token = u"00112233445566778899aabbccddeeff";
  std::u16string url;
  // Bytes as UTF-16 units, pairs of bytes for the units beyond ASCII.
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF && i + 2 < size) {
      url += static_cast<char16_t>(data[i + 1] << 8 | data[i + 2]);
      i += 2;
    } else if (data[i] == '@') {
      url += token;
    } else {
      url += static_cast<char16_t>(data[i]);
    }
  }
  const auto question = zelm::ParseCosmeticQuestion(url, token);
  if (!question) return 0;
  if (url.find(token) == std::u16string::npos || url.size() > zelm::kMaxCosmeticQuestion) __builtin_trap();
  for (const auto* items : {&question->classes, &question->ids, &question->hrefTokens}) {
    for (const std::string& item : *items) {
      if (item.empty() || item.size() > zelm::kMaxCosmeticItem) __builtin_trap();
    }
  }
  if (zelm::ParseCosmeticQuestion(url, u"ffffffffffffffffffffffffffffffff")) __builtin_trap();
  return 0;
}
