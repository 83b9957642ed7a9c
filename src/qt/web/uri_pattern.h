// Matching a request URI against a resource filter pattern, where '*'
// stands for any run of characters (none included) and everything else
// matches itself, case included.
#pragma once

#include <string_view>

namespace zelm {

bool UriMatchesPattern(std::u16string_view uri, std::u16string_view pattern);

}  // namespace zelm
