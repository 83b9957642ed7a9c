// Short texts the chrome derives from the model: the host part of an
// address, the initial of a name, the state mark before a tab title.
#pragma once

#include <string>
#include <string_view>

#include "model/browser_state.h"

namespace zelm {


// The host of a URL without its scheme, a leading "www." and the path; an
// empty URL gives the address placeholder; text without "://" or "/" is
// returned as it is.
std::u16string DisplayHost(std::u16string_view url);

// The first letter or digit of the text, upper-cased, as a one-character
// string; "?" when there is none.
std::u16string InitialOf(std::u16string_view text);

// "∘ " for a sleeping tab, "• " for a loaded one, two spaces for an unloaded one.
std::u16string_view StatePrefix(TabState state);

}  // namespace zelm
