// A small JSON reader for tests that parse what a program prints: objects, arrays, strings (with
// the escapes \" \\ \/ \n \t \uXXXX of the basic plane), numbers, true, false and null. A
// document that does not parse gives ok == false.
#pragma once

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orbis::testing {

// kind tells which of the other fields holds the value; the rest keep their defaults. A default
// value is null.
struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;

  // An absent key gives a shared null value, and so does a lookup in anything but an object.
  // Lookups can therefore be chained without checks, but IsNull cannot tell an absent key from a
  // stored null.
  const JsonValue& operator[](const std::string& key) const {
    static const JsonValue missing;
    auto it = members.find(key);
    return it == members.end() ? missing : it->second;
  }
  bool IsNull() const { return kind == kNull; }
};

class JsonReader {
 public:
  // Only a reference is kept, so the text must outlive the reader.
  explicit JsonReader(const std::string& text) : s_(text) {}

  // The document, or ok false.
  JsonValue Read(bool& ok) {
    // Anything but white space after the value makes ok false, and v may then be partly filled.
    // The position is not set back, so a reader serves for one document.
    JsonValue v;
    ok = Value(v);
    Space();
    ok = ok && at_ == s_.size();
    return v;
  }

 private:
  void Space() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\t' || s_[at_] == '\r')) ++at_;
  }
  bool Eat(char c) {
    Space();
    if (at_ < s_.size() && s_[at_] == c) return ++at_, true;
    return false;
  }
  // Skips no white space itself; Value has done so before calling. On a mismatch the position
  // stays, so the next word can be tried.
  bool Word(const char* w) {
    std::string word(w);
    if (s_.compare(at_, word.size(), word) != 0) return false;
    at_ += word.size();
    return true;
  }
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= s_.size()) return false;
      char e = s_[at_++];
      if (e == 'n') out += '\n';
      else if (e == 't') out += '\t';
      else if (e == '"' || e == '\\' || e == '/') out += e;
      else if (e == 'u' && at_ + 4 <= s_.size()) {
        unsigned cp = static_cast<unsigned>(std::strtoul(s_.substr(at_, 4).c_str(), nullptr, 16));
        at_ += 4;
        if (cp < 0x80) out += static_cast<char>(cp);
        else if (cp < 0x800) out += static_cast<char>(0xC0 | cp >> 6), out += static_cast<char>(0x80 | (cp & 0x3F));
        else out += static_cast<char>(0xE0 | cp >> 12), out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F)),
             out += static_cast<char>(0x80 | (cp & 0x3F));
      } else return false;
    }
    return Eat('"');
  }
  bool Value(JsonValue& v) {
    Space();
    if (at_ >= s_.size()) return false;
    char c = s_[at_];
    if (c == '{') {
      ++at_;
      v.kind = JsonValue::kObject;
      if (Eat('}')) return true;
      // Each comma demands another member, so a trailing comma fails. When a key occurs twice, the
      // later value replaces the earlier one.
      do {
        std::string key;
        JsonValue member;
        if (!String(key) || !Eat(':') || !Value(member)) return false;
        v.members[key] = std::move(member);
      } while (Eat(','));
      return Eat('}');
    }
    if (c == '[') {
      ++at_;
      v.kind = JsonValue::kArray;
      if (Eat(']')) return true;
      do {
        JsonValue item;
        if (!Value(item)) return false;
        v.items.push_back(std::move(item));
      } while (Eat(','));
      return Eat(']');
    }
    if (c == '"') return v.kind = JsonValue::kString, String(v.text);
    if (Word("true")) return v.kind = JsonValue::kBool, v.boolean = true, true;
    if (Word("false")) return v.kind = JsonValue::kBool, true;
    if (Word("null")) return v.kind = JsonValue::kNull, true;
    char* end = nullptr;
    // Numbers come last, when no other kind has matched. If strtod consumes nothing, the text is
    // no value at all, which is also how the bracket after a trailing comma in an array is
    // refused.
    v.number = std::strtod(s_.c_str() + at_, &end);
    if (end == s_.c_str() + at_) return false;
    at_ = static_cast<size_t>(end - s_.c_str());
    v.kind = JsonValue::kNumber;
    return true;
  }

  const std::string& s_;
  size_t at_ = 0;
};

}  // namespace orbis::testing
