// A small reader for the narrow JSON dialect of the session file: integers
// only (signed 64-bit), the escapes \" \/ \\ \n \r \t \uXXXX, no comments,
// no trailing commas. It says only whether the text was accepted; any
// failure means "no usable document".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelm {

enum class JsonKind : std::int32_t {
  Null = 0,
  Bool = 1,
  Number = 2,
  String = 3,
  Array = 4,
  Object = 5
};

struct JsonMember;

// Every alternative is held side by side; only the one `kind` selects is
// meaningful, the others stay empty.
struct JsonValue {
  JsonKind kind = JsonKind::Null;
  bool boolValue = false;
  std::int64_t numberValue = 0;
  std::string stringValue;  // UTF-8 bytes as found in the input, escapes decoded
  std::vector<JsonValue> items;
  // Each key once: a repeated key keeps its last value. Up to 16 members
  // in the text's order, more sorted by key. An array rather than a hash
  // map: an object costs one allocation instead of one per member, which
  // keeps the tree of a large document small.
  std::vector<JsonMember> members;

  // The member with exactly this key, or null (also for a non-object).
  const JsonValue* Find(std::string_view key) const;
  bool AsBool(bool fallback) const;
  // The low 32 bits of a number, read as signed.
  std::int32_t AsInt(std::int32_t fallback) const;
  std::string AsString(std::string fallback) const;
};

struct JsonMember {
  std::string key;
  JsonValue value;
};

// Objects and arrays nested deeper than this are refused, so that hostile
// input cannot exhaust the stack. A session file nests five levels.
inline constexpr int kMaxJsonDepth = 64;
// Values of every kind, containers included, in one document. Each costs
// about 100 bytes in memory (an object member 130), twice that while its
// container is still being read, so this bounds what a hostile file can
// make the reader allocate; a session of 16 MB of real tabs stays well below.
inline constexpr std::size_t kMaxJsonElements = 1'000'000;

// Whitespace, one value, whitespace, end of text. On failure `root` is left
// as it was.
bool ParseJsonDocument(std::string_view text, JsonValue& root);

}  // namespace zelm
