// Unsigned decimal numbers in UTF-16 texts (status lines, origins).
#pragma once

#include <cstdint>
#include <string>

namespace zelm {

inline std::u16string DecimalText(std::uint64_t value) {
  char16_t buffer[20];
  char16_t* begin = buffer + 20;
  do {
    *--begin = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value != 0);
  return std::u16string(begin, buffer + 20);
}

}  // namespace zelm
