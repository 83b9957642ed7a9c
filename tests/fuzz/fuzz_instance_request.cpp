// Arbitrary bytes as a request from a later start on the same data folder.
// Parsing must never crash or read past the input, and a request it accepts
// must encode back to exactly the bytes it came from (nothing was skipped
// or invented), within every limit.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/single_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<zelm::InstanceRequest> request = zelm::ParseInstanceRequest(bytes);
  if (!request) return 0;
  if (request->addresses.size() > zelm::kMaxHandedAddresses) __builtin_trap();
  for (const std::string& address : request->addresses) {
    if (address.empty() || address.size() > zelm::kMaxHandedAddressBytes) __builtin_trap();
  }
  const std::optional<std::string> again = zelm::EncodeInstanceRequest(*request);
  if (!again || *again != bytes) __builtin_trap();
  return 0;
}
