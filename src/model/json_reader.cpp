#include "model/json_reader.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <system_error>
#include <utility>

#include "base/utf.h"

namespace zelm {

namespace {

// Objects up to this many members keep the text's order and are searched
// from the front; larger ones are sorted by key and searched by halving,
// so that a hostile object of a million keys costs n log n, not n squared.
constexpr std::size_t kScannedMembers = 16;

}  // namespace

const JsonValue* JsonValue::Find(std::string_view key) const {
  if (kind != JsonKind::Object) return nullptr;
  if (members.size() <= kScannedMembers) {
    for (const JsonMember& m : members) {
      if (m.key == key) return &m.value;
    }
    return nullptr;
  }
  const auto it = std::lower_bound(members.begin(), members.end(), key,
                                   [](const JsonMember& m, std::string_view k) { return m.key < k; });
  return it != members.end() && it->key == key ? &it->value : nullptr;
}

bool JsonValue::AsBool(bool fallback) const {
  return kind == JsonKind::Bool ? boolValue : fallback;
}

std::int32_t JsonValue::AsInt(std::int32_t fallback) const {
  if (kind != JsonKind::Number) return fallback;
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint64_t>(numberValue)));
}

std::string JsonValue::AsString(std::string fallback) const {
  if (kind == JsonKind::String) return stringValue;
  return fallback;
}

namespace {

bool IsJsonSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool ByKey(const JsonMember& a, const JsonMember& b) { return a.key < b.key; }

// Sorts by key, keeping the text's order among equal keys, then keeps only
// the last of each run of equal keys: the value written last wins.
void SortAndDeduplicate(std::vector<JsonMember>& members) {
  std::stable_sort(members.begin(), members.end(), ByKey);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
    if (kept != i) members[kept] = std::move(members[i]);
    ++kept;
  }
  members.erase(members.begin() + static_cast<std::ptrdiff_t>(kept), members.end());
}

// Moves the stack's top from `base` on into `out`, sized exactly, and
// shortens the stack back to `base`.
template <typename T>
void MoveTop(std::vector<T>& stack, std::size_t base, std::vector<T>& out) {
  const auto first = stack.begin() + static_cast<std::ptrdiff_t>(base);
  out.reserve(stack.size() - base);
  out.insert(out.end(), std::make_move_iterator(first), std::make_move_iterator(stack.end()));
  stack.erase(first, stack.end());
}

int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  bool Document(JsonValue& root) {
    if (!Value(root, 0)) return false;
    SkipSpace();
    return pos_ == text_.size();
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return text_[pos_]; }

  void SkipSpace() {
    while (!AtEnd() && IsJsonSpace(Peek())) ++pos_;
  }

  bool Value(JsonValue& out, int depth) {
    if (++elements_ > kMaxJsonElements) return false;
    SkipSpace();
    if (AtEnd()) return false;
    const char c = Peek();
    if (c == '{') return Object(out, depth + 1);
    if (c == '[') return Array(out, depth + 1);
    if (c == '"') {
      out.kind = JsonKind::String;
      return String(out.stringValue);
    }
    if (c == '-' || IsDigit(c)) return Number(out);
    if (c == 't') return Literal("true", out, JsonKind::Bool, true);
    if (c == 'f') return Literal("false", out, JsonKind::Bool, false);
    if (c == 'n') return Literal("null", out, JsonKind::Null, false);
    return false;
  }

  // The literal is matched by its bytes alone; whatever follows is judged
  // by the enclosing rule.
  bool Literal(std::string_view word, JsonValue& out, JsonKind kind, bool value) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    out.kind = kind;
    out.boolValue = value;
    return true;
  }

  bool Number(JsonValue& out) {
    const std::size_t start = pos_;
    if (Peek() == '-') ++pos_;
    const std::size_t digits = pos_;
    while (!AtEnd() && IsDigit(Peek())) ++pos_;
    if (pos_ == digits) return false;
    std::int64_t value = 0;
    const char* first = text_.data() + start;
    const char* last = text_.data() + pos_;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc() || end != last) return false;
    out.kind = JsonKind::Number;
    out.numberValue = value;
    return true;
  }

  bool String(std::string& out) {
    ++pos_;  // opening quote
    for (;;) {
      // Everything up to the next quote or backslash is copied as it is.
      std::size_t special = pos_;
      while (special < text_.size() && text_[special] != '"' && text_[special] != '\\') ++special;
      if (special == text_.size()) return false;
      out.append(text_.substr(pos_, special - pos_));
      pos_ = special + 1;
      if (text_[special] == '"') return true;
      if (AtEnd()) return false;
      const char e = text_[pos_++];
      switch (e) {
        case '"':
        case '/':
        case '\\': out += e; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          if (text_.size() - pos_ < 4) return false;
          char32_t unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int h = HexDigit(text_[pos_++]);
            if (h < 0) return false;
            unit = unit * 16 + static_cast<char32_t>(h);
          }
          // Surrogates are not paired here: each \u escape becomes its own
          // three-byte sequence, and the session's UTF-8 decoder turns two
          // such sequences back into the same two UTF-16 units.
          AppendUtf8CodePoint(out, unit);
          break;
        }
        default: return false;
      }
    }
  }

  bool Object(JsonValue& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++pos_;  // {
    out.kind = JsonKind::Object;
    SkipSpace();
    if (!AtEnd() && Peek() == '}') {
      ++pos_;
      return true;
    }
    // The members are gathered on a stack shared by all objects (nested
    // ones above this one's), so that each object allocates once.
    const std::size_t base = memberStack_.size();
    for (;;) {
      SkipSpace();
      if (AtEnd() || Peek() != '"') return false;
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (AtEnd() || Peek() != ':') return false;
      ++pos_;
      JsonValue member;
      if (!Value(member, depth)) return false;
      AddMember(base, std::move(key), std::move(member));
      SkipSpace();
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == '}') {
        MoveTop(memberStack_, base, out.members);
        if (out.members.size() > kScannedMembers) SortAndDeduplicate(out.members);
        return true;
      }
      if (c != ',') return false;
    }
  }

  // While the object is small a repeated key replaces the value in place;
  // past that, the sort at its end keeps the last.
  void AddMember(std::size_t base, std::string key, JsonValue value) {
    if (memberStack_.size() - base < kScannedMembers) {
      for (auto it = memberStack_.begin() + static_cast<std::ptrdiff_t>(base); it != memberStack_.end(); ++it) {
        if (it->key == key) {
          it->value = std::move(value);
          return;
        }
      }
    }
    memberStack_.push_back({std::move(key), std::move(value)});
  }

  bool Array(JsonValue& out, int depth) {
    if (depth > kMaxJsonDepth) return false;
    ++pos_;  // [
    out.kind = JsonKind::Array;
    SkipSpace();
    if (!AtEnd() && Peek() == ']') {
      ++pos_;
      return true;
    }
    const std::size_t base = itemStack_.size();
    for (;;) {
      JsonValue item;
      if (!Value(item, depth)) return false;
      itemStack_.push_back(std::move(item));
      SkipSpace();
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == ']') {
        MoveTop(itemStack_, base, out.items);
        return true;
      }
      if (c != ',') return false;
    }
  }

  std::string_view text_;
  // Members and items of the containers still open; a failed parse leaves
  // them behind, which only the parser's end frees.
  std::vector<JsonMember> memberStack_;
  std::vector<JsonValue> itemStack_;
  std::size_t pos_ = 0;
  std::size_t elements_ = 0;
};

}  // namespace

bool ParseJsonDocument(std::string_view text, JsonValue& root) {
  JsonValue parsed;
  if (!Parser(text).Document(parsed)) return false;
  root = std::move(parsed);
  return true;
}

}  // namespace zelm
