// Text conversions and wiping for the vault. The vault file stores UTF-8;
// everything in memory is UTF-16. Conversions never fail: what cannot be
// encoded or decoded becomes U+FFFD, so a damaged byte cannot make a whole
// login unreadable. Secrets pass through these functions, so they write
// straight into a buffer the caller sized, never into temporaries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelm {

// Bytes the UTF-8 form of `text` takes (an unpaired surrogate counts as the
// three bytes of U+FFFD).
std::size_t Utf8Length(std::u16string_view text);

// Appends the UTF-8 form of `text`; reserve Utf8Length first to keep
// secrets from being left behind in a reallocated buffer.
void AppendUtf8(std::u16string_view text, std::string& out);

// Strict UTF-8 decoding: every maximal invalid subsequence (stray
// continuation byte, overlong form, encoded surrogate, value above
// U+10FFFF, sequence cut short) becomes one U+FFFD. Replaces the contents
// of `out`, which is allocated once and written in place.
void DecodeUtf8(std::string_view bytes, std::u16string& out);

// Overwrites every unit the string owns, including unused capacity left by
// earlier contents, then empties it.
void WipeString(std::string& text);
void WipeString(std::u16string& text);

}  // namespace zelm
