// Searches over bytes eight at a time: the first byte of a span that is one of a few values.
// Used by the line conversion and the encoder, which look at every byte of every text line.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace compiler {

// Flags sit in the high bit of each byte; only the lowest flag of a word is exact (a borrow
// can set flags above it), which is all a search for the first hit needs.
inline constexpr bool wordScan = std::endian::native == std::endian::little;
inline constexpr uint64_t lowBits = 0x0101010101010101u;
inline constexpr uint64_t highBits = 0x8080808080808080u;

inline uint64_t LoadWord(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Flags the bytes of v that are 0.
inline uint64_t ZeroBytes(uint64_t v) {
  return (v - lowBits) & ~v & highBits;
}
// Flags the bytes of v that equal c.
inline uint64_t EqualBytes(uint64_t v, char c) {
  return ZeroBytes(v ^ (lowBits * static_cast<uint8_t>(c)));
}
// Flags the bytes of v below 3 (the body's control bytes 0, 1 and 2).
inline uint64_t BytesBelow3(uint64_t v) {
  return (v - 3 * lowBits) & ~v & highBits;
}
// Index of the lowest flagged byte of a non-zero flag word.
inline std::size_t FirstFlag(uint64_t flags) {
  return static_cast<std::size_t>(std::countr_zero(flags)) / 8;
}

}  // namespace compiler
