#include "base/utf.h"

#include <type_traits>

namespace zelm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Calls `emit` with every code point of `text`; a lone surrogate is itself
// (lenient) or U+FFFD (strict).
template <typename Emit>
void ForEachCodePoint(std::u16string_view text, UtfRule rule, Emit emit) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t u = text[i];
    if (IsHighSurrogate(u) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      emit(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else if (rule == UtfRule::Strict && (IsHighSurrogate(u) || IsLowSurrogate(u))) {
      emit(kReplacement);
    } else {
      emit(char32_t(u));
    }
  }
}

std::size_t EncodedSize(char32_t cp) {
  if (cp < 0x80) return 1;
  if (cp < 0x800) return 2;
  if (cp < 0x10000) return 3;
  return 4;
}

void AppendCodeUnitsUtf16(char32_t cp, std::u16string& out) {
  if (cp < 0x10000) {
    out.push_back(char16_t(cp));
  } else {
    cp -= 0x10000;
    out.push_back(char16_t(0xD800 + (cp >> 10)));
    out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
  }
}

template <typename Unit>
std::size_t AsciiRunLength(std::basic_string_view<Unit> text) {
  std::size_t n = 0;
  while (n < text.size() && static_cast<std::make_unsigned_t<Unit>>(text[n]) < 0x80) ++n;
  return n;
}

// One resize and a plain copy loop: appending unit by unit costs a call per
// character once the conversion loops are too large to inline it.
template <typename From, typename To>
void AppendAsciiRun(std::basic_string_view<From> run, std::basic_string<To>& out) {
  const std::size_t at = out.size();
  out.resize(at + run.size());
  for (std::size_t k = 0; k < run.size(); ++k) out[at + k] = static_cast<To>(run[k]);
}

}  // namespace

void AppendUtf8CodePoint(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8Length(std::u16string_view text, UtfRule rule) {
  std::size_t n = 0;
  ForEachCodePoint(text, rule, [&n](char32_t cp) { n += EncodedSize(cp); });
  return n;
}

void AppendUtf8(std::u16string_view text, std::string& out, UtfRule rule) {
  // Session files and page addresses are mostly ASCII: runs of it are
  // copied without a call per character.
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t run = AsciiRunLength(text.substr(i));
    AppendAsciiRun(text.substr(i, run), out);
    i += run;
    std::size_t other = i;
    while (other < text.size() && text[other] >= 0x80) ++other;
    ForEachCodePoint(text.substr(i, other - i), rule, [&out](char32_t cp) { AppendUtf8CodePoint(out, cp); });
    i = other;
  }
}

std::string Utf16ToUtf8(std::u16string_view text, UtfRule rule) {
  std::string out;
  out.reserve(text.size());
  AppendUtf8(text, out, rule);
  return out;
}

void AppendUtf16(std::string_view bytes, std::u16string& out, UtfRule rule) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      const std::size_t run = AsciiRunLength(bytes.substr(i));
      AppendAsciiRun(bytes.substr(i, run), out);
      i += run;
      continue;
    }
    // Allowed range of the first continuation byte for each lead byte;
    // the narrowed ranges exclude overlong forms, values above U+10FFFF
    // and, under the strict rule, encoded surrogates.
    int need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      need = 1, cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      need = 2, cp = lead & 0x0F;
      if (lead == 0xE0) lo = 0xA0;
      if (lead == 0xED && rule == UtfRule::Strict) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      need = 3, cp = lead & 0x07;
      if (lead == 0xF0) lo = 0x90;
      if (lead == 0xF4) hi = 0x8F;
    } else {
      out.push_back(char16_t(kReplacement));
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool complete = true;
    for (int k = 0; k < need; ++k, ++j) {
      const unsigned char c = j < bytes.size() ? static_cast<unsigned char>(bytes[j]) : 0;
      if (j >= bytes.size() || c < lo || c > hi) {
        complete = false;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
      lo = 0x80, hi = 0xBF;
    }
    AppendCodeUnitsUtf16(complete ? cp : kReplacement, out);
    i = j;
  }
}

std::u16string Utf8ToUtf16(std::string_view bytes, UtfRule rule) {
  std::u16string out;
  out.reserve(bytes.size());
  AppendUtf16(bytes, out, rule);
  return out;
}

}  // namespace zelm
