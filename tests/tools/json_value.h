// A small JSON reader for the tests: parses the whole text strictly or fails.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ptxtest {

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kString, kArray, kObject } kind = kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;
  std::vector<JsonValue> items;
  std::map<std::string, JsonValue> members;
  std::vector<std::string> member_order;

  const JsonValue& operator[](const std::string& key) const;  // a null value when absent
  const JsonValue& operator[](size_t index) const { return items.at(index); }
  bool has(const std::string& key) const { return members.count(key) != 0; }
};

// Parses text as one JSON value (nothing but white space after it). Returns false, with a
// reason, for anything that is not JSON.
bool parse_json(const std::string& text, JsonValue* value, std::string* error);

}  // namespace ptxtest
