// The text protocol between the vault script and the browser: fields
// separated by tab characters, the first naming the message.
//   "ZELM_FOCUS\t" origin "\t" left "\t" top "\t" width "\t" height
//       a login field got focus from the user; its box in the web view,
//       in whole CSS pixels (left and top may be negative)
//   "ZELM_BLUR\t" origin                           the field lost focus
//   "ZELM_SUBMIT\t" origin "\t" user "\t" password  the user submitted a login form
//   "ZELM_TYPING\t" origin "\t" "1" or "0"
//       the page was hidden with ("1") or without the focus in a field the
//       user had typed into since its document loaded
// The origin inside a message is only a claim; the host checks it against
// the address of the web view that sent it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"

namespace zelm {

// Larger magnitudes are no box a page can show; the message is refused.
inline constexpr std::int32_t kMaxFieldCoordinate = 1000000;

struct PageMessage {
  enum class Kind { Focus, Blur, Submit, Typing };
  Kind kind = Kind::Focus;
  std::u16string origin;
  Rect field;               // Focus only; width and height are never negative
  std::u16string user;      // Submit only
  std::u16string password;  // Submit only; everything after the second tab
  bool typing = false;      // Typing only
};

// nullopt for anything that is not a well-formed message: an unknown
// name, a missing field, a number that is not plain decimal (an optional
// "-" for left and top only) or is beyond kMaxFieldCoordinate, a typing
// flag other than "1" or "0".
std::optional<PageMessage> ParsePageMessage(std::u16string_view text);

// The web origin of an http or https URL as a page sees it in
// location.origin: lowercase scheme and host, the port only when it is not
// the scheme's default, no user information. nullopt for other schemes
// (their pages have no origin a login could be filed under) and for URLs
// without a usable host or port.
std::optional<std::u16string> WebOrigin(std::u16string_view url);
// The origin without its scheme: "host" or "host:port"; nullopt when the
// URL has no web origin.
std::optional<std::u16string> WebHost(std::u16string_view url);

}  // namespace zelm
