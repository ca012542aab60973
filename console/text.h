// Bounded text: a field limited to N characters, stored with a length byte and assigned through
// one operation that cuts to N. Bytes are code page 437.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace console {

template <std::size_t N>
struct BoundedText {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
  static constexpr std::size_t capacity = N;

  uint8_t length = 0;
  std::array<char, N> chars{};

  // Replaces the contents with text cut to N characters.
  void Assign(std::string_view text) {
    const std::size_t n = text.size() < N ? text.size() : N;
    for (std::size_t i = 0; i < n; ++i) chars[i] = text[i];
    length = static_cast<uint8_t>(n);
  }
  std::string_view View() const { return std::string_view(chars.data(), length); }
  std::string Text() const { return std::string(View()); }
  bool Empty() const { return length == 0; }

  bool operator==(const BoundedText& other) const { return View() == other.View(); }
};

// The usual limits.
using FileNameText = BoundedText<80>;
using LineText = BoundedText<255>;

// The text cut to width characters, or filled up to them with blanks.
inline std::string FitText(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

}  // namespace console
