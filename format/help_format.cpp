// The compiled help file's records, byte helpers and the body walker.
#include "format/help_format.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace format {

void AppendU8(std::string& out, uint8_t v) {
  out.push_back(static_cast<char>(v));
}

// The low byte goes first, so 0x1234 is stored as 34 12.
void AppendU16(std::string& out, uint16_t v) {
  AppendU8(out, static_cast<uint8_t>(v & 0xFF));
  AppendU8(out, static_cast<uint8_t>(v >> 8));
}

// Shifting the value, rather than copying its memory, gives the same low-byte-first order on any
// host: 0x01020304 becomes 04 03 02 01.
void AppendU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) AppendU8(out, static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

// ---------------------------------------------------------------------------------------------
// Header

HeaderCheck DecodeHelpFileHeader(const uint8_t* bytes, uint32_t size, HelpFileHeader& header) {
  // Resetting first means that a failed check leaves defaults in the other fields, while magic
  // still holds as many bytes as the file had.
  header = HelpFileHeader{};
  uint32_t magicBytes = size < magicSize ? size : magicSize;
  for (uint32_t i = 0; i < magicBytes; ++i) header.magic[i] = bytes[i];
  if (size < magicSize) return HeaderCheck::TooShort;
  // The magic is compared before the full header size, so a file cut off inside the header is
  // TooShort only if its magic matches; otherwise it is WrongMagic.
  if (helpMagic != std::string_view(reinterpret_cast<const char*>(bytes), magicSize)) {
    return HeaderCheck::WrongMagic;
  }
  if (size < headerSize) return HeaderCheck::TooShort;
  // The fields are packed at fixed byte offsets without padding, and the last one ends at byte 18.
  // EncodeHelpFileHeader writes the same offsets, so the two must change together.
  header.x1 = bytes[3];
  header.y1 = bytes[4];
  header.x2 = bytes[5];
  header.y2 = bytes[6];
  header.categoryCount = bytes[7];
  header.pageCount = GetU16(bytes + 8);
  header.categoryTableOffset = GetU32(bytes + 10);
  header.pageIndexOffset = GetU32(bytes + 14);
  return HeaderCheck::Ok;
}

// Writes the values as given, without checking them; bytes must have room for headerSize bytes.
void EncodeHelpFileHeader(const HelpFileHeader& header, uint8_t* bytes) {
  for (uint32_t i = 0; i < magicSize; ++i) bytes[i] = header.magic[i];
  bytes[3] = header.x1;
  bytes[4] = header.y1;
  bytes[5] = header.x2;
  bytes[6] = header.y2;
  bytes[7] = header.categoryCount;
  PutU16(bytes + 8, header.pageCount);
  PutU32(bytes + 10, header.categoryTableOffset);
  PutU32(bytes + 14, header.pageIndexOffset);
}

void AppendHelpFileHeader(std::string& out, const HelpFileHeader& header) {
  uint8_t bytes[headerSize];
  EncodeHelpFileHeader(header, bytes);
  out.append(reinterpret_cast<const char*>(bytes), headerSize);
}

// Needs a header that has already been decoded. The counts are checked before the table ends are
// computed from them, and the first failing rule decides the result.
HeaderCheck CheckHelpFileHeader(const HelpFileHeader& header, uint32_t fileSize) {
  if (header.categoryCount == 0) return HeaderCheck::NoCategories;
  if (header.categoryCount > maxCategories) return HeaderCheck::TooManyCategories;
  if (header.pageCount == 0) return HeaderCheck::NoPages;
  if (header.pageCount > maxPages) return HeaderCheck::TooManyPages;
  // The sum is made in 64 bits because an offset near the 32-bit limit would wrap: 0xFFFFFFF0 plus
  // 32 would become 16 and pass as inside the file.
  uint64_t tableEnd = uint64_t{header.categoryTableOffset} +
                      CategoryTableSize(header.categoryCount, header.categoryCount);
  if (header.categoryTableOffset < headerSize || tableEnd > fileSize) {
    return HeaderCheck::CategoryTableOutside;
  }
  uint64_t indexEnd =
      uint64_t{header.pageIndexOffset} + uint64_t{pageIndexEntrySize} * header.pageCount;
  if (header.pageIndexOffset < headerSize || indexEnd > fileSize) {
    return HeaderCheck::PageIndexOutside;
  }
  return HeaderCheck::Ok;
}

// ---------------------------------------------------------------------------------------------
// Page attributes and the category table

PageAttributes DecodePageAttributes(const uint8_t* b) {
  // The braces fill the members in declaration order, so that order is the byte order on disk.
  // EncodePageAttributes lists the same sequence by name.
  return PageAttributes{b[0], b[1], b[2], b[3],  b[4],  b[5], b[6],
                        b[7], b[8], b[9], b[10], b[11], b[12]};
}

void EncodePageAttributes(const PageAttributes& a, uint8_t* b) {
  const uint8_t values[attributesSize] = {a.x1,
                                          a.y1,
                                          a.x2,
                                          a.y2,
                                          a.frameColour,
                                          a.textColour,
                                          a.linkColour,
                                          a.currentLinkColour,
                                          a.monoFrameColour,
                                          a.monoTextColour,
                                          a.monoLinkColour,
                                          a.monoCurrentLinkColour,
                                          a.borderStyle};
  for (uint32_t i = 0; i < attributesSize; ++i) b[i] = values[i];
}

void AppendPageAttributes(std::string& out, const PageAttributes& attributes) {
  uint8_t bytes[attributesSize];
  EncodePageAttributes(attributes, bytes);
  out.append(reinterpret_cast<const char*>(bytes), attributesSize);
}

// Both tables are one-based, so entry 0 is not written. All first pages come before all names, and
// counts above maxCategories are cut to it.
void AppendCategoryTable(std::string& out, const FirstPageTable& firstPage, int firstPageCount,
                         const CategoryNameTable& names, int nameCount) {
  for (int k = 1; k <= firstPageCount && k <= maxCategories; ++k) {
    AppendU16(out, firstPage[static_cast<std::size_t>(k)]);
  }
  for (int k = 1; k <= nameCount && k <= maxCategories; ++k) {
    const CategoryName& name = names[static_cast<std::size_t>(k)];
    AppendU8(out, name.length);
    // The whole character array is written whatever name.length says. This keeps the records
    // equally long, so a reader can find record k by multiplication.
    out.append(name.chars.data(), name.chars.size());
  }
}

// The caller must have made sure that bytes holds a full table for count categories, as nothing is
// bounds-checked here. Table entries above count keep their former values.
void DecodeCategoryTable(const uint8_t* bytes, int count, FirstPageTable& firstPage,
                         CategoryNameTable& names) {
  if (count > maxCategories) count = maxCategories;
  for (int k = 1; k <= count; ++k) {
    firstPage[static_cast<std::size_t>(k)] = GetU16(bytes + 2 * (k - 1));
  }
  // With 3 categories the first pages take bytes 0 to 5 and the names start at byte 6.
  const uint8_t* nameBytes = bytes + 2 * count;
  for (int k = 1; k <= count; ++k) {
    const uint8_t* record = nameBytes + categoryNameRecordSize * static_cast<uint32_t>(k - 1);
    CategoryName& name = names[static_cast<std::size_t>(k)];
    for (int i = 0; i < maxCategoryName; ++i) {
      name.chars[static_cast<std::size_t>(i)] = static_cast<char>(record[1 + i]);
    }
    // A stored length above maxCategoryName is cut, so length never reaches past the characters
    // copied above.
    name.length = record[0] > maxCategoryName ? static_cast<uint8_t>(maxCategoryName) : record[0];
  }
}

// The last category whose first page is not after page wins. With first pages 1, 5, 9, page 6
// gives 2; with 1, 5, 5, page 5 gives 3, because the scan goes on past the first match. A page
// before every first page gives 1.
int CategoryOfPage(const FirstPageTable& firstPage, int categoryCount, int page) {
  int found = 1;
  if (categoryCount > maxCategories) categoryCount = maxCategories;
  for (int k = 1; k <= categoryCount; ++k) {
    if (firstPage[static_cast<std::size_t>(k)] <= page) found = k;
  }
  return found;
}

// A category ends one page before the next one begins, and the last category runs to pageCount.
// With first pages 1, 5, 5, category 2 ends at 4, before its own start, which marks it as empty.
int LastPageOfCategory(const FirstPageTable& firstPage, int categoryCount, int pageCount, int k) {
  if (k < categoryCount && k + 1 <= maxCategories) {
    return firstPage[static_cast<std::size_t>(k + 1)] - 1;
  }
  return pageCount;
}

// ---------------------------------------------------------------------------------------------
// Page records

RecordCheck SplitPageRecord(std::span<const uint8_t> record, PageRecord& parts) {
  parts = PageRecord{};
  if (record.size() < minRecordSize) return RecordCheck::TooShort;
  if (record.size() > maxRecordSize) return RecordCheck::TooLong;
  // The attributes are the tail of the record and everything before them is title and body. The
  // size checks must come first, since this subtraction is unsigned.
  uint32_t textLength = static_cast<uint32_t>(record.size()) - attributesSize;
  uint32_t examined = textLength < uint32_t{maxTitle} ? textLength : uint32_t{maxTitle};
  uint32_t title = 0;
  while (title < examined && record[title] != lineBreak) ++title;
  // For the text "AB", CR, "xyz" the title length is 2 and the body starts at 3. Without a CR the
  // body starts right where the title stops.
  parts.titleLength = title;
  // A CR among the first 80 bytes ends the title and is consumed.
  parts.bodyOffset = title < examined ? title + 1 : title;
  // A page without any text line has no CR: its StageEnds (the final one, and those of empty
  // overlays before it) would end the title, or with a long title spill past byte 80 into the
  // body. When all that follows the title is StageEnds, they are the body, so the title shows
  // as written and the page's (empty) stages reach the screen with their pauses.
  if (title == examined) {
    // Steps back from the end over whole three-byte StageEnds. "Intro" plus one StageEnd is 8
    // bytes, so end drops to 5: the title is "Intro" and the body is the StageEnd. With no
    // StageEnd at the tail, end stays at textLength, which either equals the title already found
    // or is over maxTitle, so nothing changes.
    uint32_t end = textLength;
    while (end >= 3 && record[end - 3] == repeatMark && record[end - 2] == 0) end -= 3;
    if (end <= uint32_t{maxTitle}) {
      parts.titleLength = end;
      parts.bodyOffset = end;
    }
  }
  parts.bodyLength = textLength - parts.bodyOffset;
  parts.attributes = DecodePageAttributes(record.data() + textLength);
  return RecordCheck::Ok;
}

// A record's length is not stored: it runs to the start of the next page's record, and the last
// one runs to the category table. Entries 100 and 250 give start 100 and length 150. On failure
// both outputs are zero.
RecordCheck LocatePageRecord(const HelpFileHeader& header, uint32_t fileSize, int page,
                             std::span<const uint8_t> indexEntries, uint32_t& start,
                             uint32_t& length) {
  start = 0;
  length = 0;
  if (page < 1 || page > header.pageCount) return RecordCheck::NoSuchPage;
  const bool last = page == header.pageCount;
  // indexEntries must begin with the entry of this page, not with that of page 1. The last page
  // needs only its own 4 bytes, the others also the next entry.
  if (indexEntries.size() < (last ? 4u : 8u)) return RecordCheck::NoSuchPage;
  const uint32_t from = GetU32(indexEntries.data());
  const uint32_t to = last ? header.categoryTableOffset : GetU32(indexEntries.data() + 4);
  // The order test has to precede the subtractions below, which would wrap for a next offset
  // smaller than this one.
  if (to < from || to > fileSize) return RecordCheck::Outside;
  if (to - from < minRecordSize) return RecordCheck::TooShort;
  if (to - from > maxRecordSize) return RecordCheck::TooLong;
  start = from;
  length = to - from;
  return RecordCheck::Ok;
}

// Gives the number of index bytes LocatePageRecord needs: two entries, or one for the last page,
// which has no successor in the index.
uint32_t PageIndexBytes(const HelpFileHeader& header, int page) {
  return page < header.pageCount ? 2 * pageIndexEntrySize : pageIndexEntrySize;
}

// On success record is a view into file, so it is valid only as long as those bytes are. On any
// failure it stays empty.
RecordCheck ReadPageRecord(std::span<const uint8_t> file, const HelpFileHeader& header, int page,
                           std::span<const uint8_t>& record, PageRecord& parts) {
  record = {};
  parts = PageRecord{};
  // Checked before the entry offset is computed from page. LocatePageRecord repeats the test for
  // callers that read the index themselves.
  if (page < 1 || page > header.pageCount) return RecordCheck::NoSuchPage;
  const uint64_t at = PageIndexEntryOffset(header.pageIndexOffset, page);
  const uint64_t count = PageIndexBytes(header, page);
  if (at + count > file.size()) return RecordCheck::NoSuchPage;
  // File offsets are 32 bits wide, so bytes past that limit cannot be addressed. A plain cast
  // would wrap instead, turning a size of 4 GiB plus 10 into 10.
  const auto fileSize = static_cast<uint32_t>(std::min<std::size_t>(file.size(), UINT32_MAX));
  uint32_t start = 0, length = 0;
  const RecordCheck located =
      LocatePageRecord(header, fileSize, page, file.subspan(at, count), start, length);
  if (located != RecordCheck::Ok) return located;
  // LocatePageRecord has confirmed that the record ends within fileSize, which subspan requires.
  const std::span<const uint8_t> bytes = file.subspan(start, length);
  const RecordCheck split = SplitPageRecord(bytes, parts);
  if (split == RecordCheck::Ok) record = bytes;
  return split;
}

// ---------------------------------------------------------------------------------------------
// The reserved block

void EncodeReservedBlock(const ReservedBlock& block, uint8_t* bytes) {
  PutU32(bytes, block.pageIndexCopies[0]);
  PutU32(bytes + 4, block.pageIndexCopies[1]);
  uint8_t attributes[attributesSize];
  EncodePageAttributes(block.startAttributes, attributes);
  constexpr uint32_t kept = reservedSize - reservedAttributesOffset;
  // Only the last kept attribute bytes have room in the block; the leading ones are left out. The
  // match is made from the end of the attribute record, so reordering attributes changes what is
  // stored.
  for (uint32_t i = 0; i < kept; ++i) {
    bytes[reservedAttributesOffset + i] = attributes[attributesSize - kept + i];
  }
}

ReservedBlock DecodeReservedBlock(const uint8_t* bytes) {
  ReservedBlock block;
  block.pageIndexCopies = {GetU32(bytes), GetU32(bytes + 4)};
  uint8_t attributes[attributesSize];
  // The leading attributes that the block does not store come from defaultPageAttributes, so
  // encoding and decoding a block does not bring back their original values.
  EncodePageAttributes(defaultPageAttributes, attributes);
  constexpr uint32_t kept = reservedSize - reservedAttributesOffset;
  for (uint32_t i = 0; i < kept; ++i) {
    attributes[attributesSize - kept + i] = bytes[reservedAttributesOffset + i];
  }
  block.startAttributes = DecodePageAttributes(attributes);
  return block;
}

// The page index offset goes out three times, once in the header and twice in the reserved block,
// so it must be final before this call.
void AppendFileStart(std::string& out, const HelpFileHeader& header,
                     const PageAttributes& startAttributes) {
  AppendHelpFileHeader(out, header);
  ReservedBlock block;
  block.pageIndexCopies = {header.pageIndexOffset, header.pageIndexOffset};
  block.startAttributes = startAttributes;
  uint8_t bytes[reservedSize];
  EncodeReservedBlock(block, bytes);
  out.append(reinterpret_cast<const char*>(bytes), reservedSize);
}

// ---------------------------------------------------------------------------------------------
// The body walker

BodyWalk StartBodyWalk(std::span<const uint8_t> body) {
  BodyWalk walk;
  // The walk keeps a bare pointer to the body, which must stay alive and in place until the walk
  // is done.
  walk.body = body.data();
  walk.length = static_cast<uint32_t>(body.size());
  return walk;
}

namespace {

// Ends the walk because a mark's arguments run past the end of the body.
bool EndTruncated(BodyWalk& walk) {
  walk.truncated = true;
  // Moving to the end makes each later call return false at once; truncated tells this stop from a
  // normal end.
  walk.next = walk.length;
  return false;
}

}  // namespace

// Each call reads one event at walk.next and moves past its arguments, so an argument byte that
// equals a mark or CR is not taken for one. False means that there is no event to use.
bool NextBodyEvent(BodyWalk& walk, BodyEvent& event) {
  if (walk.next >= walk.length) return false;
  event = BodyEvent{};
  uint32_t at = walk.next;
  uint32_t left = walk.length - at;  // bytes from the mark on, at least 1
  const uint8_t* p = walk.body + at;
  // Positions count from 1, so the first body byte is position 1; StartAtLink converts back.
  event.position = at + 1;
  switch (p[0]) {
    case lineBreak:
      event.kind = BodyEventKind::LineBreak;
      walk.next = at + 1;
      return true;
    case colourMark:
      if (left < 3) return EndTruncated(walk);
      event.kind = BodyEventKind::Colour;
      event.colour = p[1];
      event.monoColour = p[2];
      walk.next = at + 3;
      return true;
    case repeatMark:
      if (left < 3) return EndTruncated(walk);
      // One mark has two meanings: a count above zero repeats a character, while a count of zero
      // ends a stage and makes the third byte its delay.
      if (p[1] > 0) {
        event.kind = BodyEventKind::Repeat;
        event.count = p[1];
        event.character = p[2];
        walk.next = at + 3;
        return true;
      }
      event.kind = BodyEventKind::StageEnd;
      event.delay = p[2];
      walk.next = at + 3;
      // A CR directly after a StageEnd belongs to it and gives no LineBreak event. The test of
      // left keeps p[3] inside the body.
      if (left > 3 && p[3] == lineBreak) walk.next = at + 4;
      return true;
    case linkMark: {
      // The same byte opens and closes a link, and only insideLink tells which. A closing mark has
      // no arguments and takes one byte.
      if (walk.insideLink) {
        event.kind = BodyEventKind::LinkClose;
        walk.insideLink = false;
        walk.next = at + 1;
        return true;
      }
      if (left < 3) return EndTruncated(walk);
      event.kind = BodyEventKind::LinkOpen;
      event.category = p[1];
      uint32_t pageAt = 2;
      // The prefix sits where the page would be and pushes the page one byte on: an opening is 3
      // bytes without it and 4 with it. A page number equal to the prefix value can therefore be
      // written only after a prefix.
      if (p[2] == keepScreenPrefix) {
        if (left < 4) return EndTruncated(walk);
        event.keepScreen = true;
        pageAt = 3;
      }
      event.page = p[pageAt];
      walk.insideLink = true;
      walk.next = at + pageAt + 1;
      return true;
    }
    default:
      event.kind = BodyEventKind::Character;
      event.character = p[0];
      walk.next = at + 1;
      return true;
  }
}

namespace {

// Marks are the bytes below 3 (RepeatMark, LinkMark, ColourMark); every other byte, CR
// included, is an event that changes nothing in the walk but its position.
constexpr uint8_t firstPlainByte = 3;
// The fast search tells marks from plain bytes by this one threshold, so a new mark with a higher
// value must fail here rather than be skipped silently.
static_assert(repeatMark < firstPlainByte && linkMark < firstPlainByte &&
              colourMark < firstPlainByte && lineBreak >= firstPlainByte);

// Copies b into all eight bytes of a word, so 3 becomes 0x0303030303030303.
constexpr uint64_t EachByte(uint8_t b) {
  return 0x0101010101010101ull * b;
}

// Bit 7 of each byte below firstPlainByte set (exact at the lowest such byte; bytes above it
// may be flagged falsely through the borrow, which the lowest-byte search never looks at).
constexpr uint64_t MarkBits(uint64_t word) {
  // Taking 3 from byte 02 gives FF, with bit 7 set, while 41 gives 3E, without it. FF gives FC,
  // which has bit 7 too, but ~word clears it because the byte had that bit from the start.
  return (word - EachByte(firstPlainByte)) & ~word & EachByte(0x80);
}
static_assert(MarkBits(0x4141414141414141ull) == 0);
static_assert(MarkBits(0x0D0D0D0D0D0D0D0Dull) == 0);
// Marks sit at byte indexes 2 and 5, counted from the low end, and the lower one must be found.
static_assert(std::countr_zero(MarkBits(0x4141024141014141ull)) / 8 == 2);
static_assert(std::countr_zero(MarkBits(0xFFFFFFFFFFFFFF00ull)) / 8 == 0);
// Values at the edges, such as 03, 7F, 80 and FF, must set no bit at all; countr_zero of zero is
// 64.
static_assert(std::countr_zero(MarkBits(0x03FEFFFD80FFFF7Full)) == 64);

// The index of the first mark byte at or after from, or length when there is none.
uint32_t NextMarkIndex(const uint8_t* body, uint32_t from, uint32_t length) {
  // from must not exceed length, because the loops below test the unsigned difference length - at.
  // Written that way, the tests cannot overflow as at + 32 could.
  uint32_t at = from;
#if defined(__SSE2__)
  // 32 bytes a step: a byte is a mark when its minimum with 2 is itself.
  const __m128i highestMark = _mm_set1_epi8(static_cast<char>(firstPlainByte - 1));
  auto marksOf = [&](uint32_t i) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(body + i));
    // The minimum is unsigned, so bytes from 0x80 up count as large, not negative. The result has
    // one bit per byte, with bit 0 for the byte at i.
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(v, highestMark), v)));
  };
  while (length - at >= 32) {
    // The second 16 bytes fill the upper half of the mask, so the lowest set bit is the distance
    // from at: a mark 18 bytes on sets bit 18.
    uint32_t marks = marksOf(at) | (marksOf(at + 16) << 16);
    if (marks != 0) return at + static_cast<uint32_t>(std::countr_zero(marks));
    at += 32;
  }
#endif
  // The lowest byte of the word must be the first in memory for both MarkBits and the bit count to
  // find the first mark. Other hosts use the byte loop below.
  if constexpr (std::endian::native == std::endian::little) {
    while (length - at >= 8) {
      uint64_t word;
      std::memcpy(&word, body + at, sizeof word);
      uint64_t marks = MarkBits(word);
      // The flag is bit 7 of its byte, so a mark at index 2 gives bit 23, and 23 / 8 is 2.
      if (marks != 0) return at + static_cast<uint32_t>(std::countr_zero(marks) / 8);
      at += 8;
    }
  }
  while (at < length && body[at] >= firstPlainByte) ++at;
  return at;
}

}  // namespace

// Skips plain characters and line breaks, then lets NextBodyEvent read the mark, so positions and
// link state match a full walk. The search may start only at an event boundary, which walk.next is
// after each call, since argument bytes can look like marks.
bool NextBodyMark(BodyWalk& walk, BodyEvent& event) {
  if (walk.next < walk.length) walk.next = NextMarkIndex(walk.body, walk.next, walk.length);
  return NextBodyEvent(walk, event);
}

// The walk's truncated flag is not passed on: a body cut off inside a mark gives just the events
// before that mark.
std::vector<BodyEvent> WalkBody(std::span<const uint8_t> body) {
  std::vector<BodyEvent> events;
  BodyWalk walk = StartBodyWalk(body);
  BodyEvent event;
  while (NextBodyEvent(walk, event)) events.push_back(event);
  return events;
}

uint32_t CollectLinks(std::span<const uint8_t> body, std::span<uint32_t, maxLinks> positions) {
  uint32_t count = 0;
  BodyWalk walk = StartBodyWalk(body);
  BodyEvent event;
  // Links beyond the 80th are ignored, so the walk stops at the 80th.
  while (count < positions.size() && NextBodyMark(walk, event)) {
    // Closing marks must be walked as well, because they switch insideLink back; without them the
    // next opening would be misread.
    if (event.kind == BodyEventKind::LinkOpen) positions[count++] = event.position;
  }
  return count;
}

std::vector<uint32_t> FindLinks(std::span<const uint8_t> body) {
  std::array<uint32_t, maxLinks> positions;
  uint32_t count = CollectLinks(body, positions);
  // Only the first count entries of the array have been written, so just those are copied.
  return std::vector<uint32_t>(positions.begin(), positions.begin() + count);
}

namespace {

// Starts a walk at the link opening at linkPosition; false when no link opens there.
bool StartAtLink(std::span<const uint8_t> body, uint32_t linkPosition, BodyWalk& walk,
                 BodyEvent& open) {
  if (linkPosition < 1 || linkPosition > body.size()) return false;
  walk = StartBodyWalk(body);
  // A fresh walk is outside any link, so a link mark here reads as an opening. The position must
  // therefore be one that a LinkOpen event reported.
  walk.next = linkPosition - 1;
  return NextBodyEvent(walk, open) && open.kind == BodyEventKind::LinkOpen;
}

}  // namespace

// Returns the text as stored, including a bracketed argument at its start. A position where no
// link opens gives an empty string, and a link without a closing mark runs to the end of the body.
std::string StoredLinkText(std::span<const uint8_t> body, uint32_t linkPosition) {
  std::string text;
  BodyWalk walk;
  BodyEvent event;
  if (!StartAtLink(body, linkPosition, walk, event)) return text;
  while (NextBodyEvent(walk, event)) {
    if (event.kind == BodyEventKind::LinkClose || event.kind == BodyEventKind::LinkOpen) break;
    if (event.kind == BodyEventKind::Character) {
      text.push_back(static_cast<char>(event.character));
    } else if (event.kind == BodyEventKind::Repeat) {
      // Repeats are expanded, so a count of 5 with '-' adds "-----". Colours, line breaks and
      // stage ends add nothing.
      text.append(event.count, static_cast<char>(event.character));
    }
  }
  return text;
}

// "[dir]List" gives the argument "dir" and the visible text "List"; "[]List" and "[dir]" are
// refused. Both results are views into text, which must outlive them, and they stay unchanged when
// the result is false.
bool SplitHiddenArgument(std::string_view text, std::string_view& argument,
                         std::string_view& visible) {
  if (text.empty() || text[0] != '[') return false;
  std::size_t close = text.find(']');
  // "[" at 0, "]" at close: the argument and the visible text must both be non-empty.
  if (close == std::string_view::npos || close < 2 || close + 1 >= text.size()) return false;
  argument = text.substr(1, close - 1);
  visible = text.substr(close + 1);
  return true;
}

uint32_t HiddenArgumentLength(std::span<const uint8_t> body, const BodyEvent& open) {
  if (open.category != specialCategory || !IsCommandCode(open.page)) return 0;
  // Kept in a named string because the two views below point into it.
  const std::string stored = StoredLinkText(body, open.position);
  std::string_view argument, visible;
  if (!SplitHiddenArgument(stored, argument, visible)) return 0;
  // The 2 counts the brackets, so "[dir]List" gives 5, the number of leading characters that are
  // not visible text.
  return static_cast<uint32_t>(argument.size() + 2);
}

// For a command link with a hidden argument, withArgument picks the argument alone, not the
// argument plus the visible text. For other links both settings return the whole stored text.
std::string LinkTextAt(std::span<const uint8_t> body, uint32_t linkPosition, bool withArgument) {
  BodyWalk walk;
  BodyEvent open;
  if (!StartAtLink(body, linkPosition, walk, open)) return {};
  std::string text = StoredLinkText(body, linkPosition);
  if (open.category != specialCategory || !IsCommandCode(open.page)) return text;
  std::string_view argument, visible;
  if (!SplitHiddenArgument(text, argument, visible)) return text;
  // The chosen view is copied into a new string because text, which it points into, ends with this
  // function.
  return std::string(withArgument ? argument : visible);
}

}  // namespace format
