#include "ui/chrome_text.h"

#include <array>
#include <utility>

#include "ui/chrome_texts.h"

namespace zelm {

namespace {

// Letters and digits of the scripts names are written in, by BMP range.
// The classification is self-contained so that it does not depend on the
// process locale, which the front end's toolkit sets from the environment.
constexpr std::array<std::pair<char16_t, char16_t>, 33> kLetterOrDigitRanges{{
    {u'0', u'9'},       {u'A', u'Z'},       {u'a', u'z'},       {0x00AA, 0x00AA},
    {0x00B5, 0x00B5},   {0x00BA, 0x00BA},   {0x00C0, 0x00D6},   {0x00D8, 0x00F6},
    {0x00F8, 0x02C1},   {0x0386, 0x0386},   {0x0388, 0x03F5},   {0x03F7, 0x0481},
    {0x048A, 0x052F},   {0x0531, 0x0556},   {0x0561, 0x0587},   {0x05D0, 0x05EA},
    {0x0620, 0x064A},   {0x0660, 0x0669},   {0x0671, 0x06D3},   {0x0904, 0x0939},
    {0x0966, 0x096F},   {0x0E01, 0x0E30},   {0x10A0, 0x10FF},   {0x1100, 0x11FF},
    {0x1E00, 0x1FBC},   {0x3041, 0x3096},   {0x30A1, 0x30FA},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFF10, 0xFF19},
    {0xFF21, 0xFF5A},
}};

bool IsLetterOrDigit(char16_t c) {
  if (c >= 0xFF3B && c <= 0xFF40) return false;  // punctuation between the fullwidth cases
  for (const auto& [lo, hi] : kLetterOrDigitRanges) {
    if (c >= lo && c <= hi) return true;
  }
  return false;
}

// Blocks where upper and lower case alternate: the upper case sits on the
// even code point (or the odd one when upperOnOdd).
struct PairedBlock {
  char16_t lo, hi;
  bool upperOnOdd;
};
constexpr std::array<PairedBlock, 9> kPairedBlocks{{
    {0x0100, 0x012F, false}, {0x0132, 0x0137, false}, {0x0139, 0x0148, true},
    {0x014A, 0x0177, false}, {0x0179, 0x017E, true},  {0x0460, 0x0481, false},
    {0x048A, 0x04BF, false}, {0x04D0, 0x052F, false}, {0x1E00, 0x1EFF, false},
}};

char16_t ToUpper(char16_t c) {
  if (c >= u'a' && c <= u'z') return c - 32;
  if ((c >= 0x00E0 && c <= 0x00FE && c != 0x00F7) || (c >= 0x03B1 && c <= 0x03CB && c != 0x03C2) ||
      (c >= 0x0430 && c <= 0x044F) || (c >= 0xFF41 && c <= 0xFF5A)) {
    return c - 32;
  }
  if (c == 0x00FF) return 0x0178;
  if (c == 0x03C2) return 0x03A3;  // final sigma
  if (c >= 0x0450 && c <= 0x045F) return c - 80;
  if (c >= 0x0561 && c <= 0x0586) return c - 48;
  for (const auto& b : kPairedBlocks) {
    if (c >= b.lo && c <= b.hi) {
      const bool odd = (c & 1) != 0;
      return odd != b.upperOnOdd ? static_cast<char16_t>(b.upperOnOdd ? c + 1 : c - 1) : c;
    }
  }
  return c;
}

}  // namespace

std::u16string DisplayHost(std::u16string_view url) {
  if (url.empty()) return std::u16string(texts::kAddressPlaceholder);
  std::size_t start = 0;
  if (url.size() >= 3) {
    const std::size_t scheme = url.find(u"://");
    if (scheme != std::u16string_view::npos) start = scheme + 3;
  }
  if (url.size() - start >= 4 && url.substr(start, 4) == u"www.") start += 4;
  const std::size_t slash = url.find(u'/', start);
  return std::u16string(url.substr(start, slash == std::u16string_view::npos ? url.npos : slash - start));
}

std::u16string InitialOf(std::u16string_view text) {
  for (char16_t c : text) {
    if (IsLetterOrDigit(c)) return std::u16string(1, ToUpper(c));
  }
  return u"?";
}

std::u16string_view StatePrefix(TabState state) {
  switch (state) {
    case TabState::LightSleep:
      return u"\u2218 ";
    case TabState::Loaded:
      return u"\u2022 ";
    case TabState::Unloaded:
      break;
  }
  return u"  ";
}

}  // namespace zelm
