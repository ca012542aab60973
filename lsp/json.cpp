// The JSON wrapper over the JSON library, used with exceptions switched off: parsing asks for
// no exceptions, every read checks the type first, and dumping replaces bytes that are not UTF-8.
#include "lsp/json.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace lsp {

namespace {

// The deepest nesting of arrays and objects in a JSON text (brackets in strings left out).
int NestingDepth(std::string_view text) {
  // A plain scan without recursion, so the text's own nesting cannot exhaust the stack here. It
  // does not check that brackets match; that is left to the parser.
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      // The character after a backslash is skipped, so an escaped quote does not end the string
      // and a bracket after it is not counted.
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

// A view of nothing, such as a missing key, is not null here, which lets a caller tell an absent
// member from an explicit null.
bool JsonView::IsNull() const {
  return node_ != nullptr && node_->is_null();
}
bool JsonView::IsObject() const {
  return node_ != nullptr && node_->is_object();
}
bool JsonView::IsArray() const {
  return node_ != nullptr && node_->is_array();
}
bool JsonView::IsString() const {
  return node_ != nullptr && node_->is_string();
}
bool JsonView::IsInteger() const {
  int64_t unused = 0;
  return Integer(unused);
}
bool JsonView::IsBool() const {
  return node_ != nullptr && node_->is_boolean();
}

// A missing key or a node that is no object gives an empty view, so lookups can be chained without
// a check at each step. find is used because the library's own operator[] on a const object needs
// the key to exist.
JsonView JsonView::operator[](std::string_view key) const {
  if (node_ == nullptr || !node_->is_object()) return JsonView();
  const auto found = node_->find(key);
  if (found == node_->end()) return JsonView();
  return JsonView(&*found);
}

JsonView JsonView::operator[](std::size_t index) const {
  if (node_ == nullptr || !node_->is_array() || index >= node_->size()) return JsonView();
  return JsonView(&(*node_)[index]);
}

// Scalars give 0 here, whereas the library's size() would say 1 for a number or a string.
std::size_t JsonView::Size() const {
  if (node_ == nullptr || !(node_->is_array() || node_->is_object())) return 0;
  return node_->size();
}

// The view points into the node's own string and must not outlive it. A missing value and an empty
// string look the same; IsString tells them apart.
std::string_view JsonView::String() const {
  if (node_ == nullptr || !node_->is_string()) return {};
  return node_->get_ref<const std::string&>();
}

bool JsonView::Integer(int64_t& out) const {
  if (node_ == nullptr) return false;
  // Unsigned has to be tested first, because is_number_integer is also true for unsigned values.
  // 9223372036854775808, one past INT64_MAX, is refused here; read as signed it would turn
  // negative.
  if (node_->is_number_unsigned()) {
    const auto value = node_->get<uint64_t>();
    if (value > static_cast<uint64_t>(INT64_MAX)) return false;
    out = static_cast<int64_t>(value);
    return true;
  }
  if (node_->is_number_integer()) {
    out = node_->get<int64_t>();
    return true;
  }
  // Numbers with a fraction or exponent, such as 1.0, end here as well, and out is left as it was.
  return false;
}

int64_t JsonView::IntegerOr(int64_t fallback) const {
  int64_t value = fallback;
  return Integer(value) ? value : fallback;
}

bool JsonView::BoolOr(bool fallback) const {
  return IsBool() ? node_->get<bool>() : fallback;
}

std::string JsonView::Dump() const {
  if (node_ == nullptr) return "null";
  // Compact output on one line. The library's default handler throws on bytes that are not UTF-8,
  // which would end the program with exceptions off; replace writes U+FFFD instead.
  return node_->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Json::Json() : value_(std::make_unique<nlohmann::json>()) {}
Json::Json(std::nullptr_t) : Json() {}
Json::Json(bool value) : value_(std::make_unique<nlohmann::json>(value)) {}
Json::Json(int64_t value, Tag) : value_(std::make_unique<nlohmann::json>(value)) {}
Json::Json(double value) : value_(std::make_unique<nlohmann::json>(value)) {}
Json::Json(std::string_view text) : value_(std::make_unique<nlohmann::json>(std::string(text))) {}
Json::Json(const Json& other) : value_(std::make_unique<nlohmann::json>(*other.value_)) {}
// Leaves other without a value, which is why Set, Push and Dump cope with an empty value_.
Json::Json(Json&& other) noexcept : value_(std::move(other.value_)) {}
Json& Json::operator=(const Json& other) {
  if (this != &other) value_ = std::make_unique<nlohmann::json>(*other.value_);
  return *this;
}
Json& Json::operator=(Json&& other) noexcept {
  value_ = std::move(other.value_);
  return *this;
}
Json::~Json() = default;

// Sets the type at once, so that an object with no members dumps as {} and not as null.
Json Json::Object() {
  Json made;
  *made.value_ = nlohmann::json::object();
  return made;
}

Json Json::Array() {
  Json made;
  *made.value_ = nlohmann::json::array();
  return made;
}

// A deep copy, so the result stays valid after the tree behind the view is gone. An empty view
// gives null.
Json Json::Copy(JsonView view) {
  Json made;
  if (view.node_ != nullptr) *made.value_ = *view.node_;
  return made;
}

bool Json::Parse(std::string_view text, Json& out) {
  // Checked before parsing, so no deeper tree is built from a text; the library dumps nested
  // values by recursion, which costs stack for each level.
  if (NestingDepth(text) > maxJsonDepth) {
    out = Json();
    return false;
  }
  // The last argument turns exceptions off; a syntax error then shows up as a discarded value.
  nlohmann::json parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) {
    out = Json();
    return false;
  }
  *out.value_ = std::move(parsed);
  return true;
}

Json& Json::Set(std::string_view key, Json value) {
  // A moved-from value holds nothing; it reads as null again.
  if (!value_) value_ = std::make_unique<nlohmann::json>();
  // Any value that is not an object is dropped and replaced by an empty one. Setting a key again
  // overwrites its earlier value.
  if (!value_->is_object()) *value_ = nlohmann::json::object();
  (*value_)[std::string(key)] = value.value_ ? std::move(*value.value_) : nlohmann::json();
  return *this;
}

// Works like Set for arrays: a value of another type is lost, and a moved-from argument is
// appended as null.
Json& Json::Push(Json value) {
  if (!value_) value_ = std::make_unique<nlohmann::json>();
  if (!value_->is_array()) *value_ = nlohmann::json::array();
  value_->push_back(value.value_ ? std::move(*value.value_) : nlohmann::json());
  return *this;
}

// The view borrows this value's node, so it must not be used after this Json is destroyed or
// assigned to.
JsonView Json::View() const {
  return JsonView(value_.get());
}

std::string Json::Dump() const {
  return View().Dump();
}

}  // namespace lsp
