// A text put together from pieces, for messages built from a table's words
// and the names or numbers between them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace zelm {

inline std::u16string JoinText(std::initializer_list<std::u16string_view> parts) {
  std::u16string text;
  for (std::u16string_view part : parts) text += part;
  return text;
}

}  // namespace zelm
