// Any text as the uninstall registration the uninstaller finds: it counts as
// the installation's own only when it is exactly what the installer writes
// for these paths, whatever size that records. The same bytes put in place
// of the recorded size are accepted only when they are a size the installer
// could have written (a plain decimal number that fits 32 bits).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/setup_entries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const zelm::SetupPaths paths = *zelm::DeriveSetupPaths({{"HOME", "/home/ana"}});

  if (zelm::IsRegistrationOf(text, paths)) {
    const std::size_t key = text.rfind("\nEstimatedSize=");
    if (key == std::string_view::npos) std::abort();
    const std::uint32_t recorded = static_cast<std::uint32_t>(std::strtoul(text.data() + key + 15, nullptr, 10));
    if (text != zelm::RegistrationText(paths, recorded)) std::abort();
  }

  std::string written = zelm::RegistrationText(paths, 0);
  written.replace(written.rfind("=0\n") + 1, 1, text);
  bool canonical = !text.empty() && text.size() <= 10 && (text == "0" || text.front() != '0');
  std::uint64_t value = 0;
  for (const char c : text) {
    canonical = canonical && c >= '0' && c <= '9';
    if (canonical) value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  canonical = canonical && value <= 0xFFFFFFFFu;
  if (zelm::IsRegistrationOf(written, paths) != canonical) std::abort();
  return 0;
}
