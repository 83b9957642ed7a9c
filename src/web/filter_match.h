// Matching one rule's pattern against a URL in bounded time. A pattern is
// segments of text joined by "*"; "^" in a segment stands for one
// separator (any character that is not a letter, a digit or one of "_-.%")
// or for the end of the URL. The segments are placed left to right, each
// at its leftmost place after the one before (which leaves the most room
// for the rest, so no other placement needs trying), and each is searched
// for in one pass over the text: plain text with the C library's linear
// search, a segment holding "^" directly while candidates are few and with
// a bit-parallel automaton (shift-and) once that would start comparing the
// same characters again and again. A match costs time linear in the URL
// for each segment, whatever the pattern (the rule parser keeps "^"
// segments short, so the automaton's state is a word or two).
#pragma once

#include <cstddef>
#include <string_view>

namespace zelm {

// Where a pattern may start and end.
struct PatternPlace {
  bool hostAnchor = false;   // at the start of the host or of one of its labels
  bool leftAnchor = false;   // at the start of the URL
  bool rightAnchor = false;  // ending at the end of the URL
  std::size_t hostBegin = 0, hostEnd = 0;
};

// Whether `pattern` ("*" and "^" special, compared byte for byte) matches
// `text` as `place` says.
bool MatchPattern(std::string_view pattern, std::string_view text, const PatternPlace& place);

// "^": a character that cannot be part of a host name or a number.
bool IsSeparatorChar(char c);

}  // namespace zelm
