// What the command bar makes of typed text: an address kept as typed, a
// host given "https://", or a search on the search page.
#pragma once

#include <string>
#include <string_view>

namespace zelm {

// The search page's query address; the encoded query follows it.
inline constexpr std::u16string_view kSearchQueryPrefix = u"https://duckduckgo.com/?q=";

// A URL for the typed text, or an empty string when there is nothing to do
// (the text is empty or only whitespace).
std::u16string ResolveAddress(std::u16string_view typed);

}  // namespace zelm
