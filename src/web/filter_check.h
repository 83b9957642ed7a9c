// The list checker behind `zelm-adblock LIST... < requests.jsonl`: decides
// each request line ({"url", "frameUrl", "type"}) with the given lists and
// prints "block" or "allow", a tab and the deciding rule, then a summary
// of the decision times.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zelm {

// Returns the exit status: 0, or 2 when a list cannot be read. Malformed
// request lines are reported on `err` with their number and skipped.
int RunFilterCheck(const std::vector<std::string>& listPaths, std::istream& in, std::ostream& out,
                   std::ostream& err);

}  // namespace zelm
