// The protocol's JSON values, read and built through one wrapper of the JSON library: no other
// module sees the library's types, and no malformed or unexpected value can end the program
// (every accessor answers a neutral value for what is missing or of another type).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace lsp {

constexpr int maxJsonDepth = 512;

// A read-only look into a parsed or built value; valid while that value lives.
class JsonView {
 public:
  JsonView() = default;
  explicit JsonView(const nlohmann::json* node) : node_(node) {}

  bool Exists() const { return node_ != nullptr; }
  bool IsNull() const;  // a JSON null (a missing member is not null)
  bool IsObject() const;
  bool IsArray() const;
  bool IsString() const;
  bool IsInteger() const;
  bool IsBool() const;
  // The member of that name; a view that does not exist when there is none or this is no object.
  JsonView operator[](std::string_view key) const;
  // The element at index; a view that does not exist past the end or when this is no array.
  JsonView operator[](std::size_t index) const;
  std::size_t Size() const;  // elements of an array, members of an object, else 0
  // The text of a string; empty for anything else.
  std::string_view String() const;
  // An integer that fits in 64 signed bits; false (out untouched) for anything else.
  bool Integer(int64_t& out) const;
  int64_t IntegerOr(int64_t fallback) const;
  bool BoolOr(bool fallback) const;
  // The value as compact JSON text ("null" for a missing value).
  std::string Dump() const;

 private:
  friend class Json;
  const nlohmann::json* node_ = nullptr;
};

// An owned value, built member by member or parsed from text.
class Json {
 public:
  Json();  // null
  Json(std::nullptr_t);
  Json(bool value);
  template <std::integral T>
  requires(!std::same_as<T, bool>) Json(T value) : Json(static_cast<int64_t>(value), Tag{}) {}
  Json(double value);
  Json(std::string_view text);
  Json(const char* text) : Json(std::string_view(text)) {}
  Json(const std::string& text) : Json(std::string_view(text)) {}
  Json(const Json& other);
  Json(Json&& other) noexcept;
  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  ~Json();

  static Json Object();
  static Json Array();
  // A copy of what a view shows (null for a missing value).
  static Json Copy(JsonView view);
  // Parses text; false (out left null) for anything that is not one whole JSON value, and for
  // arrays and objects nested deeper than maxJsonDepth (copying and writing values recurse).
  static bool Parse(std::string_view text, Json& out);

  // Sets a member (this becomes an object if it was null) and returns *this for chaining.
  Json& Set(std::string_view key, Json value);
  // Appends an element (this becomes an array if it was null).
  Json& Push(Json value);
  JsonView View() const;
  // Compact JSON text; bytes that are not UTF-8 in a string are replaced by U+FFFD.
  std::string Dump() const;

 private:
  struct Tag {};
  Json(int64_t value, Tag);
  std::unique_ptr<nlohmann::json> value_;
};

}  // namespace lsp
