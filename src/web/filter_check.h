// The list checker behind `zelm-adblock`: decides each request line
// ({"url", "frameUrl", "type"}) of a recorded crawl with the given lists,
// through the browser's own decision, and prints "block" or "allow", a tab
// and the deciding rule, then a summary of the decision times; or prints
// the selectors the browser hides in a frame.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace zelm {

struct FilterCheckOptions {
  std::vector<std::string> lists;
  bool builtIn = true;     // the browser's built-in list
  bool ultraLight = true;  // ultra-light mode's telemetry rules (the browser's default setting)
  // --cosmetic HOST [CLASS... #ID...]: the selectors hidden in a frame of
  // HOST holding those classes and ids, one a line.
  std::optional<std::string> cosmeticHost;
  std::vector<std::string> cosmeticKeys;
  // --cosmetic-lines: one "HOST [CLASS... #ID...]" a line on the input,
  // its selectors on one output line, separated by tabs.
  bool cosmeticLines = false;
};

// nullopt when the arguments are not a valid command line; `error` then
// says what is wrong (empty for --help).
std::optional<FilterCheckOptions> ParseFilterCheckArguments(const std::vector<std::string>& arguments,
                                                            std::string& error);
extern const char* const kFilterCheckUsage;

// Returns the exit status: 0, or 2 when a list cannot be read. Malformed
// request lines are reported on `err` with their number and skipped.
int RunFilterCheck(const FilterCheckOptions& options, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace zelm
