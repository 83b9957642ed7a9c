// The request filter's lists: a set of blocked host names (built in, plus
// the user's list), a few URL substrings, and the telemetry rules that
// ultra-light mode adds. The decision runs for every request of every page
// on the UI thread, so it is string work on one lowercase copy (on the
// stack) and one hash lookup per label of the host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelm {

class AdBlocker {
 public:
  struct HostHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using HostSet = std::unordered_set<std::string, HostHash, std::equal_to<>>;

  AdBlocker();

  bool enabled = true;
  HostSet domains;                        // lowercase host names
  std::vector<std::string> pathPatterns;  // lowercase URL substrings

  // Reads a user block list (one rule per line, filter-list or hosts
  // syntax reduced to host names). A missing or unreadable file adds
  // nothing. Returns how many names were new.
  std::size_t LoadCustomList(const std::string& path);
  std::size_t LoadCustomListText(std::string_view text);
  // Reduces one rule to a host name and adds it; true when the set grew.
  bool AddCustomRule(std::string_view line);

  // Whether a request to `uri` gets the empty response. The domain and
  // path tests apply while `enabled`; the telemetry rules whenever
  // `ultraLightMode` is on.
  bool ShouldBlock(std::u16string_view uri, bool ultraLightMode) const;

 private:
  bool AddTrimmedRule(std::string_view rule);
  bool MatchesDomainOrPath(std::string_view lowerUrl) const;
};

// The host part of a lowercased URL: after "://" (or from the start), up to
// the first "/", "?" or "#", without user information, without the port.
std::string_view RequestHost(std::string_view lowerUrl);

}  // namespace zelm
