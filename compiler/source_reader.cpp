// Reading the sources of a compile: a block at a time from the file on disk or from a provider's
// text, the encoding of each source, and its lines with their CRs removed and UTF-8 converted.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "compiler/compile_internal.h"
#include "platform/codepage.h"

namespace compiler::internal {

namespace {

constexpr std::size_t readBlock = 64 * 1024;
constexpr char endOfFileChar = 26;  // ^Z ends a text file

std::string HexDigits(uint32_t value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", width, value);
  return text;
}

// Code-page-437 control codes that a UTF-8 source may write as their glyphs: all but the link
// and colour marks (1, 2) and the bytes that end lines or the file (LF, CR, ^Z), which a source
// can never hold as text.
bool ControlGlyphIsText(uint8_t b) {
  return b != 1 && b != 2 && b != '\n' && b != '\r' && b != static_cast<uint8_t>(endOfFileChar);
}

// Reads up to count bytes of the level's source; false when the read fails.
bool ReadBlock(IncludeLevel& level, char* out, std::size_t count, uint32_t& got) {
  if (level.fromText) {
    const std::size_t n = std::min(count, level.text.size() - level.textPosition);
    std::copy_n(level.text.data() + level.textPosition, n, out);
    level.textPosition += n;
    got = static_cast<uint32_t>(n);
    return true;
  }
  return platform::ReadHostReader(level.disk, out, static_cast<uint32_t>(count), got) ==
         platform::DosError::Ok;
}

bool SeekSource(IncludeLevel& level, uint64_t position) {
  if (level.fromText) {
    level.textPosition = static_cast<std::size_t>(std::min<uint64_t>(position, level.text.size()));
    return true;
  }
  return platform::SeekHostReader(level.disk, position) == platform::DosError::Ok;
}

// The length of a block up to its ^Z, if it holds one.
std::size_t UpToEndOfFile(const char* data, std::size_t got, bool& ended) {
  const void* eof = std::memchr(data, endOfFileChar, got);
  ended = eof != nullptr;
  return eof != nullptr ? static_cast<std::size_t>(static_cast<const char*>(eof) - data) : got;
}

// Refills a level's read-ahead; false after reporting a read error.
bool Refill(IncludeLevel& level) {
  if (Stopped()) return false;  // a read error has been reported already
  if (level.atFileEnd) return true;
  if (level.buffer.size() < readBlock) level.buffer.resize(readBlock);
  uint32_t got = 0;
  if (!ReadBlock(level, level.buffer.data(), readBlock, got)) {
    Fail("Error reading " + State().currentName, ErrorCode::Fatal);
    return false;
  }
  level.bufferStart = 0;
  level.checkedTo = 0;
  level.blockOffset = level.filePosition;
  level.filePosition += got;
  bool ended = false;
  level.bufferEnd = UpToEndOfFile(level.buffer.data(), got, ended);
  if (got < readBlock || ended) level.atFileEnd = true;
  return true;
}

bool HasBufferedBytes(IncludeLevel& level) {
  if (level.bufferStart < level.bufferEnd) return true;
  if (!Refill(level)) return false;
  return level.bufferStart < level.bufferEnd;
}

// Counts, block by block, the well-formed UTF-8 characters above ASCII and the bytes that are
// no UTF-8, with the first of those: a file that is UTF-8 but for one stray byte is told from a
// code-page-437 file.
struct Utf8Count {
  std::string pending;  // the start of a character cut by the end of the last block
  uint64_t offset = 0;  // source offset of the next byte fed
  uint32_t characters = 0;
  uint32_t faults = 0;
  uint64_t firstFault = UINT64_MAX;
  uint8_t faultByte = 0;
};

void FeedUtf8Count(Utf8Count& count, std::string_view block, bool last) {
  std::string joined;
  std::string_view data = block;
  uint64_t base = count.offset;
  if (!count.pending.empty()) {
    joined = count.pending;
    joined.append(block);
    data = joined;
    base -= count.pending.size();
    count.pending.clear();
  }
  count.offset += block.size();
  std::size_t i = 0;
  const std::size_t n = data.size();
  while (i < n) {
    const auto b = static_cast<uint8_t>(data[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    if (length != 0 && i + length > n && !last) {
      count.pending.assign(data.substr(i));
      return;
    }
    bool ok = length != 0 && i + length <= n;
    for (std::size_t k = 1; ok && k < length; ++k) {
      ok = (static_cast<uint8_t>(data[i + k]) & 0xC0) == 0x80;
    }
    if (ok && length >= 3) {
      const auto second = static_cast<uint8_t>(data[i + 1]);
      // No overlong forms, no surrogates, nothing above U+10FFFF.
      ok = !(b == 0xE0 && second < 0xA0) && !(b == 0xED && second >= 0xA0) &&
           !(b == 0xF0 && second < 0x90) && !(b == 0xF4 && second >= 0x90);
    }
    if (ok) {
      ++count.characters;
      i += length;
      continue;
    }
    if (count.faults++ == 0) {
      count.firstFault = base + i;
      count.faultByte = b;
    }
    ++i;
  }
}

// Warns that the level's source is read as code page 437 because of the one byte at offset
// fault: its line and column come from a count of the line feeds before it.
void WarnStrayByte(IncludeLevel& level, uint64_t fault, uint8_t value) {
  if (!SeekSource(level, 0)) return;
  std::vector<char> block(readBlock);
  uint64_t at = 0, lineStart = 0;
  uint32_t line = 1;
  while (at < fault) {
    uint32_t got = 0;
    if (!ReadBlock(level, block.data(), readBlock, got) || got == 0) break;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(got, fault - at));
    for (std::size_t k = 0; k < n; ++k) {
      if (block[k] == '\n') {
        ++line;
        lineStart = at + k + 1;
      }
    }
    at += got;
  }
  SourcePlace place;
  place.file = level.file;
  place.line = line;
  place.byte = static_cast<uint32_t>(fault - lineStart);
  place.column = static_cast<int>(place.byte);
  place.endByte = place.byte + 1;
  const CompilerState& s = State();
  place.inMainSource = &level == s.levels.data();
  const std::string& name = s.files[static_cast<std::size_t>(level.file)].displayName;
  WarnAt(WarningKind::Encoding,
         "byte 0x" + HexDigits(value, 2) + " is not UTF-8, so " + name +
             " is read as code page 437 and its UTF-8 characters show as others",
         place);
}

// While a source's encoding is open, looks at the buffered bytes: at the first byte outside
// ASCII the rest of the source (up to its ^Z) is read through to tell whether it is UTF-8, and
// reading goes on where it was. False after reporting a failed read.
bool DecideEncoding(IncludeLevel& level) {
  const char* data = level.buffer.data();
  std::size_t i = std::max(level.checkedTo, level.bufferStart);
  // Eight bytes at a time while none has its top bit set.
  constexpr uint64_t topBits = 0x8080808080808080u;
  for (uint64_t word = 0; i + 8 <= level.bufferEnd; i += 8) {
    std::memcpy(&word, data + i, 8);
    if ((word & topBits) != 0) break;
  }
  while (i < level.bufferEnd && static_cast<uint8_t>(data[i]) < 0x80) ++i;
  level.checkedTo = i;
  if (i == level.bufferEnd) return true;  // ASCII so far
  Utf8Count count;
  count.offset = level.blockOffset + i;
  FeedUtf8Count(count, std::string_view(data + i, level.bufferEnd - i), level.atFileEnd);
  bool ok = true;
  if (!level.atFileEnd) {
    // Two faults decide it: the file is not UTF-8, nor one that a stray byte kept from it.
    std::vector<char> block(readBlock);
    while (count.faults < 2) {
      uint32_t got = 0;
      if (!ReadBlock(level, block.data(), readBlock, got)) {
        ok = false;
        break;
      }
      bool ended = false;
      const std::size_t n = UpToEndOfFile(block.data(), got, ended);
      const bool last = ended || got < readBlock;
      FeedUtf8Count(count, std::string_view(block.data(), n), last);
      if (last) break;
    }
  }
  const bool warned = ok && count.faults == 1 && count.characters > 0 && State().pass == 2 &&
                      WarningOn(WarningKind::Encoding);
  if (warned) WarnStrayByte(level, count.firstFault, count.faultByte);
  // Reading goes on after the block in the buffer.
  if (ok && (!level.atFileEnd || warned)) ok = SeekSource(level, level.filePosition);
  if (!ok) {
    Fail("Error reading " + State().currentName, ErrorCode::Fatal);
    return false;
  }
  level.utf8 = count.faults == 0 && count.characters > 0;
  level.decided = true;
  return true;
}

// Builds the column-to-byte map of a UTF-8 line: one entry per character (each code point is
// one code-page-437 character), and one for the line's end.
void MapColumns(std::string_view raw, std::size_t characters, std::vector<uint16_t>& map) {
  map.clear();
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if ((static_cast<uint8_t>(raw[i]) & 0xC0) != 0x80) map.push_back(static_cast<uint16_t>(i));
  }
  if (map.size() != characters) {  // a form of its own: columns count bytes
    map.clear();
    return;
  }
  map.push_back(static_cast<uint16_t>(raw.size()));
}

// Converts a line of a UTF-8 source to code page 437 (at most maxLineLength + 1 characters);
// false after reporting the first character that cannot be converted.
bool ConvertUtf8Line(IncludeLevel& level, std::string& line) {
  CompilerState& s = State();
  std::string converted;
  const platform::Utf8Conversion r =
      platform::Cp437FromUtf8(line, converted, ControlGlyphIsText, maxLineLength + 1);
  if (r.status != platform::Utf8Status::Ok) {
    // The line counts as read, so that the report names it; its place is the character in
    // error, and in the bytes as written the byte where that character starts.
    ++s.linesRead;
    ++level.lineCounter;
    MapColumns(std::string_view(line).substr(0, std::min(line.size(), r.offset)), r.characters,
               level.byteOfColumn);
  }
  const int column = static_cast<int>(r.characters);
  if (r.status == platform::Utf8Status::NoForm) {
    Fail("character U+" + HexDigits(r.codePoint, 4) + " has no code-page-437 form",
         ErrorCode::Syntax, column);
    return false;
  }
  if (r.status == platform::Utf8Status::Invalid) {
    Fail("byte 0x" + HexDigits(r.byte, 2) + " is not UTF-8", ErrorCode::Syntax, column);
    return false;
  }
  if (converted.size() != line.size()) {
    MapColumns(line, converted.size(), level.byteOfColumn);
  } else {
    level.byteOfColumn.clear();
  }
  line = std::move(converted);
  return true;
}

// How a newly opened source is read. With detection the decision waits for the first byte
// outside ASCII (ASCII reads the same either way): see DecideEncoding.
void ChooseEncoding(IncludeLevel& level) {
  const InputEncoding wanted = State().request->inputEncoding;
  level.utf8 = !level.cp437 && wanted == InputEncoding::Utf8;
  // An editor's code-page-437 text, and a device or FIFO (which cannot be read twice), are read
  // as code page 437 unless UTF-8 is asked for.
  level.decided = level.cp437 || wanted != InputEncoding::Detect || !level.regular;
}

// Skips a UTF-8 byte-order mark before the first line.
void StartSource(IncludeLevel& level) {
  level.atStart = false;
  if (HasBufferedBytes(level) && !level.decided && !DecideEncoding(level)) return;
  if (level.utf8 && HasBufferedBytes(level) &&
      std::string_view(level.buffer.data() + level.bufferStart, level.bufferEnd - level.bufferStart)
              .substr(0, platform::utf8ByteOrderMark.size()) == platform::utf8ByteOrderMark) {
    level.bufferStart += platform::utf8ByteOrderMark.size();
    level.byteShift = static_cast<uint32_t>(platform::utf8ByteOrderMark.size());
  }
}

}  // namespace

bool OpenSource(IncludeLevel& level, const std::string& hostPath, uint16_t& dosError,
                std::string* reasonOut) {
  CompilerState& s = State();
  std::string local;
  std::string& reason = reasonOut != nullptr ? *reasonOut : local;
  dosError = 0;
  if (s.provider->FromDisk(hostPath)) {
    const platform::DosError opened = platform::OpenHostReader(hostPath, level.disk, reason);
    if (opened != platform::DosError::Ok) {
      dosError = static_cast<uint16_t>(opened);
      return false;
    }
    level.fromText = false;
    level.regular = level.disk.regular;
  } else {
    SourceBytes source;
    if (!s.provider->Read(hostPath, source, dosError, reason)) {
      if (dosError == 0) dosError = static_cast<uint16_t>(platform::DosError::AccessDenied);
      return false;
    }
    level.fromText = true;
    level.text = std::move(source.bytes);
    level.regular = source.regular;
    level.cp437 = source.cp437;
    level.unsaved = source.unsaved;
  }
  ChooseEncoding(level);
  return true;
}

bool LevelHasMoreLines(IncludeLevel& level) {
  return HasBufferedBytes(level);
}

void CloseSource(IncludeLevel& level) {
  platform::CloseHostReader(level.disk);
  level.text.clear();
  level.text.shrink_to_fit();
}

void CloseAllSources() {
  for (IncludeLevel& level : State().levels) CloseSource(level);
}

// Reads the next line of the current source: at most 255 characters, CRs removed, the rest
// skipped (polling the keyboard at every block, so that Esc ends a compile held in one endless
// line). A UTF-8 source's line is converted to code page 437. The scanning pass looks at
// directive lines only, so it neither copies nor converts text lines.
void ReadSourceLine(std::string& line) {
  CompilerState& s = State();
  line.clear();
  IncludeLevel& level = s.levels[static_cast<std::size_t>(s.level)];
  level.byteOfColumn.clear();
  if (!level.atStart) level.byteShift = 0;
  if (level.atStart) StartSource(level);
  if (Stopped()) return;
  bool skip = false;
  if (s.pass == 1 && HasBufferedBytes(level)) {
    std::size_t first = level.bufferStart;
    while (first < level.bufferEnd && level.buffer[first] == '\r') ++first;
    skip = first < level.bufferEnd && level.buffer[first] != '!';
  }
  bool first = true;
  while (true) {
    if (!first && s.request->progress != nullptr) {
      PollCompile();  // a line that runs on over a whole block
      if (Stopped()) return;
    }
    first = false;
    if (!HasBufferedBytes(level)) break;
    if (!level.decided && !DecideEncoding(level)) return;
    // A UTF-8 character takes up to four bytes.
    const std::size_t limit = (maxLineLength + 1) * (level.utf8 ? 4 : 1);
    const char* start = level.buffer.data() + level.bufferStart;
    const std::size_t available = level.bufferEnd - level.bufferStart;
    const void* lf = std::memchr(start, '\n', available);
    const std::size_t take =
        lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - start) : available;
    const std::size_t room = limit > line.size() ? limit - line.size() : 0;
    if (!skip) line.append(start, take < room ? take : room);
    level.bufferStart += take;
    if (lf != nullptr) {
      ++level.bufferStart;
      break;
    }
  }
  if (Stopped()) return;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\r') != std::string::npos) {
    line.erase(std::remove(line.begin(), line.end(), '\r'), line.end());
  }
  if (level.utf8 && !ConvertUtf8Line(level, line)) return;
  if (line.size() > maxLineLength) line.resize(maxLineLength);
  level.lineLength = static_cast<uint32_t>(line.size());
  if (!HasBufferedBytes(level) && !Stopped()) level.ended = true;
}

}  // namespace compiler::internal
