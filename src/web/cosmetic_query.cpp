#include "web/cosmetic_query.h"

#include <random>

namespace zelm {
namespace {

int HexValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Percent-decoding of one item; the address is all ASCII once encoded, so
// anything else is refused, as is a "%" without two hex digits.
std::optional<std::string> Decode(std::u16string_view text, std::size_t limit) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c > 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      return std::nullopt;
    }
    if (out.size() > limit) return std::nullopt;
  }
  return out;
}

bool DecodeList(std::u16string_view text, std::vector<std::string>& out) {
  if (text.empty()) return true;
  while (true) {
    const auto plus = text.find(u'+');
    std::optional<std::string> item = Decode(text.substr(0, plus), kMaxCosmeticItem);
    if (!item || item->empty()) return false;
    out.push_back(std::move(*item));
    if (plus == std::u16string_view::npos) return true;
    text.remove_prefix(plus + 1);
  }
}

}  // namespace

std::u16string NewCosmeticToken() {
  static constexpr char16_t kHex[] = u"0123456789abcdef";
  std::random_device source;
  std::u16string token;
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = source();
    for (int d = 0; d < 8; ++d, word >>= 4) token += kHex[word & 0xF];
  }
  return token;
}

std::optional<CosmeticQuestion> ParseCosmeticQuestion(std::u16string_view url, std::u16string_view token) {
  if (url.size() > kMaxCosmeticQuestion || token.empty()) return std::nullopt;
  if (!url.starts_with(kCosmeticScheme) || url.substr(kCosmeticScheme.size(), 1) != u":") return std::nullopt;
  url.remove_prefix(kCosmeticScheme.size() + 1);
  if (!url.starts_with(token) || url.substr(token.size(), 1) != u"?") return std::nullopt;
  url.remove_prefix(token.size() + 1);
  CosmeticQuestion question;
  bool seen[5] = {};
  while (true) {
    const auto amp = url.find(u'&');
    const std::u16string_view pair = url.substr(0, amp);
    const auto equals = pair.find(u'=');
    if (equals == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view key = pair.substr(0, equals), value = pair.substr(equals + 1);
    static constexpr std::u16string_view kKeys[] = {u"f", u"u", u"c", u"i", u"h"};
    int which = -1;
    for (int k = 0; k < 5; ++k) {
      if (key == kKeys[k]) which = k;
    }
    if (which < 0 || seen[which]) return std::nullopt;
    seen[which] = true;
    switch (which) {
      case 0:
        if (value != u"0" && value != u"1") return std::nullopt;
        question.first = value == u"1";
        break;
      case 1: {
        std::optional<std::string> frame = Decode(value, kMaxCosmeticQuestion);
        if (!frame) return std::nullopt;
        question.frameUrl = std::move(*frame);
        break;
      }
      case 2:
        if (!DecodeList(value, question.classes)) return std::nullopt;
        break;
      case 3:
        if (!DecodeList(value, question.ids)) return std::nullopt;
        break;
      case 4:
        if (!DecodeList(value, question.hrefTokens)) return std::nullopt;
        break;
    }
    if (amp == std::u16string_view::npos) break;
    url.remove_prefix(amp + 1);
  }
  // Every question says which frame asks.
  if (!seen[0] || !seen[1]) return std::nullopt;
  return question;
}

}  // namespace zelm
