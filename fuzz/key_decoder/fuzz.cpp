// Terminal input is whatever the terminal (or a user pasting bytes) sends: any bytes with any
// gaps between them must decode to real PC keys only, the same keys however the reads split
// the bytes, a complete control sequence to at most one key, and the decoder must always come
// back to its ground state once the time it waits for is up. A bracketed paste gives its text
// and no key.
//
// Input: one byte choosing the terminal and the Esc delay, then records of
// [gap in units of 3 ms][length 0..15][that many bytes].
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/terminal.h"

namespace {

constexpr std::array<const char*, 4> terms = {"xterm-256color", "rxvt-unicode", "linux",
                                              "screen-256color"};
constexpr std::size_t pendingBound = 64;  // no sequence is held longer than this

const platform::KeyDecoderOptions& OptionsFor(std::size_t term) {
  static std::array<platform::KeyDecoderOptions, terms.size()> options;
  static std::array<bool, terms.size()> read{};
  if (!read[term]) {
    options[term] =
        platform::DecoderOptionsFor(terms[term], platform::ReadTerminalCaps(terms[term]), "");
    read[term] = true;
  }
  return options[term];
}

// An extended code must be one of the PC keys the key table names; a mouse report carries a
// cell and no key code.
bool RealPcKey(platform::KeyCode code) {
  if (code.mouse != platform::MouseAction::None) {
    return code.character == 0 && code.scanCode == 0 && code.column >= 1 && code.row >= 1;
  }
  return code.character != 0 || platform::FindKey(code) != nullptr;
}

// A paste carries its text and no key.
void CheckKeys(const std::vector<platform::DecodedKey>& keys) {
  for (const platform::DecodedKey& key : keys) {
    if (!key.paste.empty()) {
      if (key.code != platform::KeyCode{} || key.paste.size() > platform::pastePieceBytes)
        std::abort();
      continue;
    }
    if (!RealPcKey(key.code)) std::abort();
  }
}

// The decoder after a call: nothing held beyond the bound, and a deadline still to come while
// anything is held, so that a wait for it cannot spin.
void CheckState(const platform::KeyDecoder& decoder, uint64_t nowMs) {
  if (decoder.pending.size() > pendingBound) std::abort();
  if (decoder.pasteText.size() >= platform::pastePieceBytes) std::abort();
  const uint64_t deadline = platform::KeyDecoderDeadline(decoder);
  const bool holding = !decoder.pending.empty() || decoder.discarding || decoder.inPaste;
  if (holding != (deadline != 0)) std::abort();
  if (deadline != 0 && deadline <= nowMs) std::abort();
}

// Settles what is held at its deadline, as the terminal's wait does: one step to the ground.
void Settle(platform::KeyDecoder& decoder, std::vector<platform::DecodedKey>& keys) {
  const uint64_t deadline = platform::KeyDecoderDeadline(decoder);
  if (deadline == 0) return;
  platform::ExpireKeyBytes(decoder, deadline, keys);
  if (!decoder.pending.empty() || decoder.discarding || decoder.inPaste ||
      platform::KeyDecoderDeadline(decoder) != 0) {
    std::abort();
  }
}

struct Chunk {
  uint64_t atMs = 0;
  std::string_view bytes;
};

// Plays the chunks, each read whole or byte by byte, settling whatever times out between them.
std::vector<platform::DecodedKey> Play(const platform::KeyDecoderOptions& options,
                                       const std::vector<Chunk>& chunks, bool byteByByte) {
  platform::KeyDecoder decoder;
  platform::ResetKeyDecoder(decoder, options);
  std::vector<platform::DecodedKey> keys;
  for (const Chunk& chunk : chunks) {
    const uint64_t deadline = platform::KeyDecoderDeadline(decoder);
    if (deadline != 0 && deadline <= chunk.atMs) Settle(decoder, keys);
    if (byteByByte) {
      for (std::size_t i = 0; i < chunk.bytes.size(); ++i) {
        platform::FeedKeyBytes(decoder, chunk.bytes.substr(i, 1), chunk.atMs, keys);
        CheckState(decoder, chunk.atMs);
      }
    } else {
      platform::FeedKeyBytes(decoder, chunk.bytes, chunk.atMs, keys);
    }
    CheckState(decoder, chunk.atMs);
  }
  Settle(decoder, keys);
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  platform::KeyDecoderOptions options = OptionsFor(data[0] % terms.size());
  options.escDelayMs = 1 + (data[0] >> 2) % 64u;
  std::vector<Chunk> chunks;
  uint64_t now = 1000;
  std::size_t at = 1;
  while (at + 2 <= size) {
    now += 3u * data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1] % 16u, size - at - 2);
    chunks.push_back({now, std::string_view(reinterpret_cast<const char*>(data + at + 2), length)});
    at += 2 + length;
  }
  const std::vector<platform::DecodedKey> whole = Play(options, chunks, false);
  CheckKeys(whole);
  if (Play(options, chunks, true) != whole) std::abort();

  // A complete control sequence made of the input's bytes (parameters, then a final byte) is
  // consumed whole: at most one key comes of it, and none when a parameter byte is no digit,
  // ';' or ':' (a report or garbage), except a mouse event from an SGR mouse report.
  std::string csi = "\x1b[";
  for (std::size_t i = 1; i < size && i < 9; ++i)
    csi.push_back(static_cast<char>(0x30 + data[i] % 16));
  csi.push_back(static_cast<char>(0x40 + data[size - 1] % 0x3F));
  const std::vector<platform::DecodedKey> one = Play(options, {{1000, csi}}, false);
  CheckKeys(one);
  if (one.size() > 1) std::abort();
  if (csi.find_first_of("<=>?", 2) != std::string::npos && !one.empty()) {
    const bool mouseReport = csi[2] == '<' && (csi.back() == 'M' || csi.back() == 'm');
    if (!mouseReport || one[0].code.mouse == platform::MouseAction::None) std::abort();
  }
  return 0;
}
