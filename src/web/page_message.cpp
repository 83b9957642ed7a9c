#include "web/page_message.h"

#include <cstdint>

#include "base/decimal_text.h"

namespace zelm {
namespace {

constexpr std::u16string_view kFocusPrefix = u"ZELM_FOCUS\t";
constexpr std::u16string_view kBlurPrefix = u"ZELM_BLUR\t";
constexpr std::u16string_view kSubmitPrefix = u"ZELM_SUBMIT\t";
constexpr std::u16string_view kTypingPrefix = u"ZELM_TYPING\t";

std::u16string AsciiLower(std::u16string_view s) {
  std::u16string out(s);
  for (char16_t& c : out) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return out;
}

// A decimal port of at most five digits, up to 65535.
std::optional<std::uint32_t> ParsePort(std::u16string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - u'0');
  }
  if (value > 65535) return std::nullopt;
  return value;
}

// A decimal coordinate: digits, a "-" first only when allowed, no more
// than kMaxFieldCoordinate in magnitude.
std::optional<std::int32_t> ParseCoordinate(std::u16string_view text, bool mayBeNegative) {
  const bool negative = mayBeNegative && text.starts_with(u'-');
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 7) return std::nullopt;
  std::int32_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    value = value * 10 + static_cast<std::int32_t>(c - u'0');
  }
  if (value > kMaxFieldCoordinate) return std::nullopt;
  return negative ? -value : value;
}

// origin, left, top, width and height, separated by tabs.
std::optional<PageMessage> ParseFocus(std::u16string_view rest) {
  std::u16string_view fields[5];
  for (int i = 0; i < 4; ++i) {
    const auto tab = rest.find(u'\t');
    if (tab == std::u16string_view::npos) return std::nullopt;
    fields[i] = rest.substr(0, tab);
    rest.remove_prefix(tab + 1);
  }
  fields[4] = rest;
  const auto left = ParseCoordinate(fields[1], true);
  const auto top = ParseCoordinate(fields[2], true);
  const auto width = ParseCoordinate(fields[3], false);
  const auto height = ParseCoordinate(fields[4], false);
  if (!left || !top || !width || !height) return std::nullopt;
  PageMessage message;
  message.kind = PageMessage::Kind::Focus;
  message.origin = std::u16string(fields[0]);
  message.field = Rect::Sized(*left, *top, *width, *height);
  return message;
}

}  // namespace

std::optional<PageMessage> ParsePageMessage(std::u16string_view text) {
  PageMessage message;
  if (text.starts_with(kFocusPrefix)) return ParseFocus(text.substr(kFocusPrefix.size()));
  if (text.starts_with(kBlurPrefix)) {
    message.kind = PageMessage::Kind::Blur;
    message.origin = std::u16string(text.substr(kBlurPrefix.size()));
    return message;
  }
  if (text.starts_with(kTypingPrefix)) {
    const std::u16string_view rest = text.substr(kTypingPrefix.size());
    const auto tab = rest.rfind(u'\t');
    if (tab == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view flag = rest.substr(tab + 1);
    if (flag != u"1" && flag != u"0") return std::nullopt;
    message.kind = PageMessage::Kind::Typing;
    message.origin = std::u16string(rest.substr(0, tab));
    message.typing = flag == u"1";
    return message;
  }
  if (!text.starts_with(kSubmitPrefix)) return std::nullopt;
  const std::u16string_view rest = text.substr(kSubmitPrefix.size());
  const auto first = rest.find(u'\t');
  if (first == std::u16string_view::npos) return std::nullopt;
  const auto second = rest.find(u'\t', first + 1);
  if (second == std::u16string_view::npos) return std::nullopt;
  message.kind = PageMessage::Kind::Submit;
  message.origin = std::u16string(rest.substr(0, first));
  message.user = std::u16string(rest.substr(first + 1, second - first - 1));
  message.password = std::u16string(rest.substr(second + 1));
  return message;
}

std::optional<std::u16string> WebOrigin(std::u16string_view url) {
  const auto schemeEnd = url.find(u"://");
  if (schemeEnd == std::u16string_view::npos) return std::nullopt;
  const std::u16string scheme = AsciiLower(url.substr(0, schemeEnd));
  std::uint32_t defaultPort = 0;
  if (scheme == u"http") {
    defaultPort = 80;
  } else if (scheme == u"https") {
    defaultPort = 443;
  } else {
    return std::nullopt;
  }

  std::u16string_view authority = url.substr(schemeEnd + 3);
  authority = authority.substr(0, authority.find_first_of(u"/?#"));
  if (const auto at = authority.rfind(u'@'); at != std::u16string_view::npos) {
    authority.remove_prefix(at + 1);
  }
  // An IPv6 literal keeps its brackets and its colons.
  const auto hostEnd = authority.starts_with(u'[') ? authority.find(u']') + 1 : authority.find(u':');
  if (hostEnd == 0) return std::nullopt;  // "[" without "]", or an empty host
  const std::u16string_view host = authority.substr(0, hostEnd);
  std::u16string_view portText = hostEnd < authority.size() ? authority.substr(hostEnd) : u"";
  if (host.empty() || (!portText.empty() && !portText.starts_with(u':'))) return std::nullopt;

  std::u16string origin = scheme + u"://" + AsciiLower(host);
  if (portText.size() > 1) {
    const auto port = ParsePort(portText.substr(1));
    if (!port) return std::nullopt;
    if (*port != defaultPort) {
      origin += u':';
      origin += DecimalText(*port);
    }
  }
  return origin;
}

std::optional<std::u16string> WebHost(std::u16string_view url) {
  std::optional<std::u16string> origin = WebOrigin(url);
  if (origin) origin->erase(0, origin->find(u"://") + 3);
  return origin;
}

}  // namespace zelm
