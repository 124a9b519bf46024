/*
 * Turns JSON text into a tree of JsonValue nodes by recursive descent, strictly enough that
 * malformed output fails a test instead of being read leniently. A Reader walks the text with one
 * shared offset: each method starts at the offset, moves it past what it accepts, and returns
 * false at the first fault, which ends the whole parse. parse_json starts the walk at the top
 * value and then requires that only white space follows it.
 */
#include "json_value.h"

#include <cstdlib>

namespace ptxtest {

// A missing key gives a shared default value that lives as long as the program, so lookups can be
// chained and the map never grows.
const JsonValue& JsonValue::operator[](const std::string& key) const {
  static const JsonValue kNullValue;
  auto it = members.find(key);
  return it == members.end() ? kNullValue : it->second;
}

namespace {

struct Reader {
  explicit Reader(const std::string& text) : s(text) {}
  // Held by reference: the text must outlive the Reader.
  const std::string& s;
  size_t i = 0;
  std::string error;

  void space() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\n' || s[i] == '\t' || s[i] == '\r')) ++i;
  }
  // Returns false so that callers can fail in one statement; the offset in the message is where
  // reading stopped.
  bool fail(const std::string& why) {
    if (error.empty()) error = why + " at offset " + std::to_string(i);
    return false;
  }
  // Text that ends early, such as "tru", is a mismatch. What follows the word is left to the
  // caller: "nullx" fails there on the x.
  bool literal(const char* word) {
    const std::string w(word);
    if (s.compare(i, w.size(), w) != 0) return fail("bad literal");
    i += w.size();
    return true;
  }
  // Appends to out and leaves the offset after the closing quote. Bytes from 0x80 up are copied
  // unchanged.
  bool string(std::string* out) {
    if (i >= s.size() || s[i] != '"') return fail("expected a string");
    ++i;
    while (i < s.size() && s[i] != '"') {
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x20) return fail("control character in a string");
      if (c != '\\') {
        *out += s[i++];
        continue;
      }
      if (++i >= s.size()) return fail("unterminated escape");
      const char e = s[i++];
      switch (e) {
        case '"': *out += '"'; break;
        case '\\': *out += '\\'; break;
        case '/': *out += '/'; break;
        case 'b': *out += '\b'; break;
        case 'f': *out += '\f'; break;
        case 'n': *out += '\n'; break;
        case 'r': *out += '\r'; break;
        case 't': *out += '\t'; break;
        case 'u': {
          if (i + 4 > s.size()) return fail("short \\u escape");
          unsigned long code = 0;
          for (int k = 0; k < 4; ++k) {
            const char h = s[i++];
            int v = (h >= '0' && h <= '9') ? h - '0'
                    : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                    : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                             : -1;
            if (v < 0) return fail("bad \\u escape");
            code = code * 16 + static_cast<unsigned long>(v);
          }
          if (code >= 0x80) return fail("the tests expect ASCII only");
          *out += static_cast<char>(code);
          break;
        }
        default:
          return fail("bad escape");
      }
    }
    if (i >= s.size()) return fail("unterminated string");
    ++i;
    return true;
  }
  bool number(double* out) {
    const size_t start = i;
    if (i < s.size() && s[i] == '-') ++i;
    if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("bad number");
    // A leading zero stands alone: in "012" the number ends after the 0, and the caller then fails
    // on the 1.
    if (s[i] == '0') {
      ++i;
    } else {
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("bad fraction");
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
      if (i >= s.size() || !(s[i] >= '0' && s[i] <= '9')) return fail("bad exponent");
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    }
    *out = std::strtod(s.substr(start, i - start).c_str(), nullptr);
    return true;
  }
  bool value(JsonValue* v, int depth) {
    // Bounds the recursion. The top value has depth 0, so 65 nested arrays are read and a 66th is
    // refused.
    if (depth > 64) return fail("too deep");
    space();
    if (i >= s.size()) return fail("unexpected end");
    const char c = s[i];
    // Leaves v as it was made, so null relies on the node being fresh.
    if (c == 'n') return literal("null");
    if (c == 't' || c == 'f') {
      v->kind = JsonValue::kBool;
      v->boolean = c == 't';
      return literal(c == 't' ? "true" : "false");
    }
    if (c == '"') {
      v->kind = JsonValue::kString;
      return string(&v->text);
    }
    if (c == '[') {
      v->kind = JsonValue::kArray;
      ++i;
      space();
      if (i < s.size() && s[i] == ']') {
        ++i;
        return true;
      }
      for (;;) {
        v->items.emplace_back();
        // The pointer into items stays valid during the call, which adds only to the child's own
        // items. After a comma a value is required, so "[1,]" fails at the bracket.
        if (!value(&v->items.back(), depth + 1)) return false;
        space();
        if (i < s.size() && s[i] == ',') {
          ++i;
          continue;
        }
        if (i < s.size() && s[i] == ']') {
          ++i;
          return true;
        }
        return fail("expected , or ]");
      }
    }
    if (c == '{') {
      v->kind = JsonValue::kObject;
      ++i;
      space();
      if (i < s.size() && s[i] == '}') {
        ++i;
        return true;
      }
      for (;;) {
        space();
        std::string key;
        if (!string(&key)) return false;
        // Checked before members[key] below creates the entry.
        if (v->members.count(key) != 0) return fail("duplicate key " + key);
        space();
        if (i >= s.size() || s[i] != ':') return fail("expected :");
        ++i;
        if (!value(&v->members[key], depth + 1)) return false;
        v->member_order.push_back(key);
        space();
        if (i < s.size() && s[i] == ',') {
          ++i;
          continue;
        }
        if (i < s.size() && s[i] == '}') {
          ++i;
          return true;
        }
        return fail("expected , or }");
      }
    }
    // Anything else must be a number, so a stray character is reported as "bad number".
    v->kind = JsonValue::kNumber;
    return number(&v->number);
  }
};

}  // namespace

// On failure value may hold the part already read; on success error is left untouched.
bool parse_json(const std::string& text, JsonValue* value, std::string* error) {
  Reader r(text);
  *value = JsonValue();
  if (!r.value(value, 0)) {
    *error = r.error;
    return false;
  }
  r.space();
  if (r.i != text.size()) {
    *error = "text after the value at offset " + std::to_string(r.i);
    return false;
  }
  return true;
}

}  // namespace ptxtest
