// Arbitrary UTF-16 text (little-endian byte pairs) as a page message and
// as a page address. Parsing must never crash, a parsed message must be
// exactly what was sent, a canonical origin must stay canonical, and a
// string literal must hide no raw line break or control character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "web/page_message.h"
#include "web/page_scripts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  }

  if (const std::optional<zelm::PageMessage> m = zelm::ParsePageMessage(text)) {
    std::u16string again;
    if (m->kind == zelm::PageMessage::Kind::Focus) {
      again = u"ZELM_FOCUS\t" + m->origin;
    } else {
      if (m->origin.find(u'\t') != std::u16string::npos || m->user.find(u'\t') != std::u16string::npos) {
        __builtin_trap();
      }
      again = u"ZELM_SUBMIT\t" + m->origin + u"\t" + m->user + u"\t" + m->password;
    }
    if (again != text) __builtin_trap();
  }

  if (const std::optional<std::u16string> origin = zelm::WebOrigin(text)) {
    if (zelm::WebOrigin(*origin) != origin) __builtin_trap();
  }

  for (char16_t c : zelm::JsStringLiteral(text)) {
    if (c < 0x20 || c == 0x2028 || c == 0x2029) __builtin_trap();
  }
  return 0;
}
