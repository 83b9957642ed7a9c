// Text handling for the vault's secrets. The vault file stores UTF-8 under
// the strict rule of base/utf.h (what cannot be encoded or decoded becomes
// U+FFFD, so a damaged byte cannot make a whole login unreadable);
// everything in memory is UTF-16. Secrets pass through here, so they are
// written straight into a buffer sized once, never into temporaries.
#pragma once

#include <string>
#include <string_view>

namespace zelm {

// Strict UTF-8 decoding (every maximal invalid subsequence becomes one
// U+FFFD). Wipes and replaces the contents of `out`, which is allocated
// once and written in place.
void DecodeUtf8(std::string_view bytes, std::u16string& out);

// Overwrites every unit the string owns, including unused capacity left by
// earlier contents, then empties it.
void WipeString(std::string& text);
void WipeString(std::u16string& text);

}  // namespace zelm
