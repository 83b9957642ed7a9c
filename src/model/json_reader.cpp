#include "model/json_reader.h"

#include <charconv>
#include <system_error>
#include <utility>

namespace zelm {

const JsonValue* JsonValue::Find(const std::string& key) const {
  if (kind != JsonKind::Object) return nullptr;
  const auto it = members.find(key);
  return it == members.end() ? nullptr : &it->second;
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
  return kind == JsonKind::String ? stringValue : std::move(fallback);
}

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

namespace {

bool IsJsonSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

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
      out.members.insert_or_assign(std::move(key), std::move(member));
      SkipSpace();
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == '}') return true;
      if (c != ',') return false;
    }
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
    for (;;) {
      JsonValue item;
      if (!Value(item, depth)) return false;
      out.items.push_back(std::move(item));
      SkipSpace();
      if (AtEnd()) return false;
      const char c = text_[pos_++];
      if (c == ']') return true;
      if (c != ',') return false;
    }
  }

  std::string_view text_;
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
