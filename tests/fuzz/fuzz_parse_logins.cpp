// The login list parser on arbitrary plaintexts. A list it accepts must
// survive writing and reading again unchanged: decoding already replaced
// every invalid UTF-8 sequence, so the second pass has nothing to repair.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vault/login_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<zelm::VaultEntry> logins;
  if (!zelm::ParseLogins(input, logins)) return 0;
  std::string written;
  if (!zelm::SerializeLogins(logins, written)) __builtin_trap();
  std::vector<zelm::VaultEntry> back;
  if (!zelm::ParseLogins(written, back) || back != logins) __builtin_trap();
  std::string again;
  if (!zelm::SerializeLogins(back, again) || again != written) __builtin_trap();
  return 0;
}
