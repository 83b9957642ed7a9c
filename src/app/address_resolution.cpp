#include "app/address_resolution.h"

namespace zelm {
namespace {

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool StartsWith(std::u16string_view text, std::u16string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Letters, digits and "-._~" travel as they are, and so does everything
// from 0x80 up: the search page reads the query as UTF-16 text.
bool KeptInQuery(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'-' || c == u'.' || c == u'_' || c == u'~' || c >= 0x80;
}

void AppendQuery(std::u16string_view text, std::u16string& out) {
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (char16_t c : text) {
    if (c == u' ') {
      out += u'+';
    } else if (KeptInQuery(c)) {
      out += c;
    } else {
      out += u'%';
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
    }
  }
}

}  // namespace

std::u16string ResolveAddress(std::u16string_view typed) {
  std::size_t begin = 0, end = typed.size();
  while (begin < end && IsTrimmed(typed[begin])) ++begin;
  while (end > begin && IsTrimmed(typed[end - 1])) --end;
  const std::u16string_view text = typed.substr(begin, end - begin);
  if (text.empty()) return {};
  if (StartsWith(text, u"http://") || StartsWith(text, u"https://") || StartsWith(text, u"about:")) {
    return std::u16string(text);
  }
  const bool hasSpace = text.find(u' ') != std::u16string_view::npos;
  const bool hasDot = text.find(u'.') != std::u16string_view::npos;
  if (!hasSpace && (hasDot || StartsWith(text, u"localhost"))) {
    return u"https://" + std::u16string(text);
  }
  std::u16string url(kSearchQueryPrefix);
  AppendQuery(text, url);
  return url;
}

}  // namespace zelm
