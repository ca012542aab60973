// The letters a..z and A..Z in either case, for names, keys and searches that fold case in
// ASCII only (every other byte, code page 437 letters included, stays as it is).
#pragma once

namespace platform {

// The byte with a..z made capitals; written as arithmetic so that folding loops vectorise.
constexpr char AsciiUpper(char c) {
  const auto b = static_cast<unsigned char>(c);
  return static_cast<char>(static_cast<unsigned char>(b - 'a') < 26 ? b - ('a' - 'A') : b);
}
// The byte with A..Z made small letters.
constexpr char AsciiLower(char c) {
  const auto b = static_cast<unsigned char>(c);
  return static_cast<char>(static_cast<unsigned char>(b - 'A') < 26 ? b + ('a' - 'A') : b);
}
static_assert(AsciiUpper('a') == 'A' && AsciiUpper('z') == 'Z' && AsciiUpper('{') == '{');
static_assert(AsciiLower('A') == 'a' && AsciiLower('@') == '@' && AsciiLower('[') == '[');
static_assert(AsciiUpper(static_cast<char>(0x84)) == static_cast<char>(0x84));

}  // namespace platform
