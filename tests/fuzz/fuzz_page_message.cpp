// Arbitrary UTF-16 text (little-endian byte pairs) as a page message and
// as a page address. Parsing must never crash, a parsed message must be
// exactly what was sent (a focus box within its bounds and the list placed
// from it inside the view), a canonical origin must stay canonical, and a
// string literal must hide no raw line break or control character.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ui/autofill_popup.h"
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
      // The box the suggestion list is placed from: bounded, never a
      // negative size, and the origin holds no separator.
      const zelm::Rect& f = m->field;
      for (std::int32_t v : {f.left, f.top, f.Width(), f.Height()}) {
        if (v < -zelm::kMaxFieldCoordinate || v > zelm::kMaxFieldCoordinate) __builtin_trap();
      }
      if (f.Width() < 0 || f.Height() < 0 || m->origin.find(u'\t') != std::u16string::npos) __builtin_trap();
      const zelm::Rect box = zelm::PlaceSuggestions({0, 0, 1280, 800}, f, zelm::autofill_popup::kMaxRows);
      if (box.Width() != 0 && (box.left < 0 || box.top < 0 || box.right > 1280 || box.bottom > 800)) {
        __builtin_trap();
      }
      // No text comparison: "07" and "7" are the same number.
    } else if (m->kind == zelm::PageMessage::Kind::Blur) {
      again = u"ZELM_BLUR\t" + m->origin;
    } else if (m->kind == zelm::PageMessage::Kind::Typing) {
      again = u"ZELM_TYPING\t" + m->origin + (m->typing ? u"\t1" : u"\t0");
    } else {
      if (m->origin.find(u'\t') != std::u16string::npos || m->user.find(u'\t') != std::u16string::npos) {
        __builtin_trap();
      }
      again = u"ZELM_SUBMIT\t" + m->origin + u"\t" + m->user + u"\t" + m->password;
    }
    if (!again.empty() && again != text) __builtin_trap();
  }

  if (const std::optional<std::u16string> origin = zelm::WebOrigin(text)) {
    if (zelm::WebOrigin(*origin) != origin) __builtin_trap();
  }

  for (char16_t c : zelm::JsStringLiteral(text)) {
    if (c < 0x20 || c == 0x2028 || c == 0x2029) __builtin_trap();
  }
  return 0;
}
