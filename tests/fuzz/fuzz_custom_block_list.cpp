// Arbitrary bytes as the user's block list, and its lines as request URLs:
// loading and deciding must never crash or read out of bounds, and a plain
// "||host^" rule must block its host afterwards, built-in rules or not.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "web/ad_blocker.h"

namespace {

// A host rule too short to be meant ("||a.^") is skipped, as in every list.
bool IsPlainHost(std::string_view host) {
  if (host.size() < 3 || host.find('.') == std::string_view::npos) return false;
  for (char c : host) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zelm::AdBlocker blocker;
  blocker.LoadCustomListText(text);
  // Exceptions and "$badfilter" lines may rightly take a host rule back.
  const bool listHasExceptions =
      text.find("@@") != std::string_view::npos || text.find("badfilter") != std::string_view::npos;

  std::size_t start = 0;
  for (int line = 0; line < 64 && start <= text.size(); ++line) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view rule = text.substr(start, end - start);
    start = end + 1;

    // Bytes above 127 become units beyond ASCII, as in a real URL string.
    const std::u16string url(rule.begin(), rule.end());
    (void)blocker.ShouldBlock(zelm::WebRequestView{url, url, zelm::ResourceType::Subdocument}, true);
    blocker.enabled = false;
    if (blocker.ShouldBlock(url, false)) __builtin_trap();  // nothing applies
    blocker.enabled = true;

    if (!listHasExceptions && rule.size() > 3 && rule.starts_with("||") && rule.ends_with("^")) {
      const std::string_view host = rule.substr(2, rule.size() - 3);
      const std::string request = "https://" + std::string(host) + "/x";
      if (IsPlainHost(host) && !blocker.ShouldBlock(std::u16string(request.begin(), request.end()), false)) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
