// The text protocol between the vault script and the browser: fields
// separated by tab characters, the first naming the message.
//   "ZELM_FOCUS\t" origin                          a login field got focus
//   "ZELM_SUBMIT\t" origin "\t" user "\t" password  a login form was submitted
// The origin inside a message is only a claim; the host checks it against
// the address of the web view that sent it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelm {

struct PageMessage {
  enum class Kind { Focus, Submit };
  Kind kind = Kind::Focus;
  std::u16string origin;
  std::u16string user;      // Submit only
  std::u16string password;  // Submit only; everything after the second tab
};

// nullopt for anything that is not a well-formed message.
std::optional<PageMessage> ParsePageMessage(std::u16string_view text);

// The web origin of an http or https URL as a page sees it in
// location.origin: lowercase scheme and host, the port only when it is not
// the scheme's default, no user information. nullopt for other schemes
// (their pages have no origin a login could be filed under) and for URLs
// without a usable host or port.
std::optional<std::u16string> WebOrigin(std::u16string_view url);

}  // namespace zelm
