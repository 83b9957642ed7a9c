// Conversions between UTF-16 (the text the program shows) and UTF-8 (the
// text it stores), under one of two rules that differ in one point only,
// what a surrogate outside a pair becomes:
//   Strict   text that must be valid Unicode (the vault file): a lone
//            surrogate is written as U+FFFD, and an encoded surrogate is
//            invalid when read.
//   Lenient  text that must come back exactly as it went (the session's
//            titles and addresses, which pages set freely, and JSON's \u
//            escapes): a lone surrogate is written as its own three bytes,
//            and those three bytes read back as the same unit.
// Under both rules a pair is one four-byte sequence, and reading turns every
// maximal invalid subsequence (stray continuation byte, overlong form, value
// above U+10FFFF, sequence cut short) into one U+FFFD, so no conversion ever
// fails and a damaged byte spoils one character, not the text around it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelm {

enum class UtfRule { Strict, Lenient };

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Bytes the UTF-8 form of `text` takes under `rule`.
std::size_t Utf8Length(std::u16string_view text, UtfRule rule);
// Appends the UTF-8 form of `text`. Secrets reserve Utf8Length first, so no
// copy is left behind in a reallocated buffer.
void AppendUtf8(std::u16string_view text, std::string& out, UtfRule rule);
std::string Utf16ToUtf8(std::u16string_view text, UtfRule rule);

// Appends the UTF-16 form of `bytes`; it never takes more units than
// `bytes` has bytes, so reserving that much makes it allocate nothing.
void AppendUtf16(std::string_view bytes, std::u16string& out, UtfRule rule);
std::u16string Utf8ToUtf16(std::string_view bytes, UtfRule rule);

// Appends one code point in the standard UTF-8 bit layout (one to four
// bytes). Surrogate values are encoded like any other value.
void AppendUtf8CodePoint(std::string& out, char32_t codePoint);

}  // namespace zelm
