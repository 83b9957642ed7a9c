// Decimal numbers in UTF-16 texts (status lines, origins).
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

inline std::u16string SignedDecimalText(std::int64_t value) {
  if (value >= 0) return DecimalText(static_cast<std::uint64_t>(value));
  // Negated in unsigned arithmetic: the most negative value has no positive twin.
  return u"-" + DecimalText(0 - static_cast<std::uint64_t>(value));
}

}  // namespace zelm
