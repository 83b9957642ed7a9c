// The kinds of resource a request can load, as the web engine reports them
// and as the options of filter rules name them.
#pragma once

#include <cstdint>

namespace zelm {

// What kind of resource a request loads; the options of a rule name these.
enum class ResourceType : std::uint8_t {
  Other,
  Document,     // a top-level page
  Subdocument,  // a frame
  Script,
  Image,
  Stylesheet,
  Font,
  Object,
  Xhr,
  Ping,
  Media,
  Websocket,
  Count,
};

using ResourceTypeMask = std::uint16_t;
constexpr ResourceTypeMask TypeBit(ResourceType type) {
  return static_cast<ResourceTypeMask>(1u << static_cast<unsigned>(type));
}
constexpr ResourceTypeMask kAllResourceTypes =
    static_cast<ResourceTypeMask>((1u << static_cast<unsigned>(ResourceType::Count)) - 1);

}  // namespace zelm
