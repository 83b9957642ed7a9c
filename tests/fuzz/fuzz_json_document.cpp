// Arbitrary bytes into the JSON reader: it must answer true or false, never
// crash, read out of bounds or recurse without limit.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelm::JsonValue root;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (zelm::ParseJsonDocument(text, root) && root.kind == zelm::JsonKind::Object) {
    // Exercise the accessors the session loader uses on whatever came out.
    for (const auto& [key, value] : root.members) {
      // Each key is kept once, so looking it up must give this very value,
      // in a small object searched in order and in a large sorted one.
      if (root.Find(key) != &value) __builtin_trap();
      (void)value.AsBool(false);
      (void)value.AsInt(0);
      (void)value.AsString("");
    }
  }
  return 0;
}
