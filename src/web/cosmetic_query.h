// How a frame asks the browser which of its elements to hide. The frame
// script (page_scripts.h) runs in the browser's isolated world of every
// frame, where no message channel reaches in frames other than the top
// one, so it asks with a request to the browser's own scheme, which the
// engine hands to the browser and no page or network ever sees:
//   zelm-cosmetic:<token>?f=<0|1>&u=<frame address>&c=<classes>&i=<ids>&h=<link tokens>
// Each value is percent-encoded (encodeURIComponent); the items of a list
// are joined with "+". "f=1" is a frame's first question: it asks for the
// rules of its host and the generic rules without a key too. The token is
// a random secret of the process, known only to the browser's scripts, so
// a page cannot ask in their place. The answer is text, one selector a
// line, after a first line "generic 1" (or "generic 0" where generic
// rules are off, and the frame stops asking).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelm {

inline constexpr std::u16string_view kCosmeticScheme = u"zelm-cosmetic";

// Bounds on what one question may hold; the script asks in parts.
inline constexpr std::size_t kMaxCosmeticQuestion = 16 * 1024;  // characters of the whole address
inline constexpr std::size_t kMaxCosmeticItem = 256;            // bytes of one class, id or token

struct CosmeticQuestion {
  bool first = false;
  std::string frameUrl;
  std::vector<std::string> classes, ids, hrefTokens;
};

// A fresh token: 32 hexadecimal digits from the system's random source.
std::u16string NewCosmeticToken();

// nullopt for anything but a well-formed question carrying `token`: a
// wrong scheme or token, an unknown or repeated parameter, a bad
// percent-encoding, an item longer than kMaxCosmeticItem, an address
// longer than kMaxCosmeticQuestion.
std::optional<CosmeticQuestion> ParseCosmeticQuestion(std::u16string_view url, std::u16string_view token);

}  // namespace zelm
