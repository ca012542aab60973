// The compiled help file: its records, the constants of its layout, little-endian byte helpers
// shared by the writer and every reader, and the one body walker that every reader of page
// bodies uses, so that the loader, the renderer, the printer and the search agree on the links.
//
// File layout: HelpFileHeader (18 bytes) at 0, the 16-byte ReservedBlock, the page records from
// offset 34 in page order without gaps, the CategoryTable at categoryTableOffset (the end of the
// last record), the PageIndex at pageIndexOffset. All numbers are little-endian.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/text.h"

namespace format {

// ---------------------------------------------------------------------------------------------
// Bounded text: a length byte and at most N bytes of code page 437 (the console's type).

template <std::size_t N>
using BoundedText = console::BoundedText<N>;
static_assert(sizeof(BoundedText<12>) == 13);

// Assigns text, cut to the capacity N.
template <std::size_t N>
void SetText(BoundedText<N>& target, std::string_view text) {
  target.Assign(text);
}

// ---------------------------------------------------------------------------------------------
// Layout constants

inline constexpr std::string_view helpMagic = "HH1";
inline constexpr uint32_t magicSize = 3;
inline constexpr uint32_t headerSize = 18;
inline constexpr uint32_t reservedSize = 16;
inline constexpr uint32_t firstRecordOffset = headerSize + reservedSize;  // 34 in compiler output
inline constexpr uint32_t attributesSize = 13;          // PageAttributes, last in a record
inline constexpr uint32_t categoryNameRecordSize = 13;  // length byte + 12 bytes
inline constexpr uint32_t categoryEntrySize = 2 + categoryNameRecordSize;  // per category
inline constexpr uint32_t pageIndexEntrySize = 4;
inline constexpr uint32_t pageEndSequenceSize = 3 + attributesSize;  // final StageEnd + attrs

// Limits; the engine's tables have exactly these sizes.
inline constexpr int maxCategories = 254;
inline constexpr int maxPages = 2000;
inline constexpr int maxLinks = 80;
inline constexpr int maxCategoryName = 12;
inline constexpr int maxTitle = 80;            // bytes, effect byte included
inline constexpr uint32_t maxTextPart = 5000;  // title line and body of one record
inline constexpr uint32_t maxRecordSize = maxTextPart + attributesSize;  // 5013
inline constexpr uint32_t minRecordSize = attributesSize;
inline constexpr int maxPagesPerLinkByte = 254;
inline constexpr int maxInteriorRows = 23;
inline constexpr int maxInteriorColumns = 78;
inline constexpr int maxSearchText = 30;
inline constexpr int maxFileName = 80;

static_assert(firstRecordOffset == 34);
static_assert(maxRecordSize == 5013);
static_assert(categoryEntrySize == 15);

// Body bytes that are marks.
inline constexpr uint8_t repeatMark = 0;  // 0, n, b: n copies of b; n = 0: StageEnd
inline constexpr uint8_t linkMark = 1;
inline constexpr uint8_t colourMark = 2;
inline constexpr uint8_t lineBreak = 13;  // CR
inline constexpr uint8_t keepScreenPrefix = 255;
inline constexpr uint8_t specialCategory = 255;  // category byte of a SpecialFunction link
inline constexpr uint8_t currentCategoryByte = 0;
inline constexpr uint8_t rememberedPageByte = 0;
inline constexpr uint8_t blinkToggle = 128;         // ColourMark value that toggles bit 7
inline constexpr uint8_t textColourValue = 0;       // ColourMark value: back to textColour
inline constexpr uint8_t firstPlainTitleByte = 31;  // title bytes below this are effect codes

// SpecialFunction codes (the page byte of a link into category 255).
inline constexpr uint8_t specialGoBack = 0;
inline constexpr uint8_t firstUserFunction = 1;
inline constexpr uint8_t lastUserFunction = 200;
inline constexpr uint8_t commandWaitThenNext = 246;  // run, wait for a key, select next link
inline constexpr uint8_t commandNext = 247;          // run, wait only on failure, next link
inline constexpr uint8_t commandWait = 248;          // run, wait for a key
inline constexpr uint8_t commandQuiet = 249;         // run, wait only on failure
inline constexpr uint8_t commandPrompt = 250;        // prompt for a DOS command, or a shell
inline constexpr uint8_t printAllPages = 252;
inline constexpr uint8_t printCategoryPages = 253;
inline constexpr uint8_t printCurrentPage = 254;

// True for the special codes whose link text may carry a hidden "[argument]".
constexpr bool IsCommandCode(uint8_t code) {
  return code >= commandWaitThenNext && code <= commandQuiet;
}

// True when a command link's command may run: every byte is 0x20..0x7E or 0x80..0xFE, each
// shown as its own glyph, so the command the question shows is the command run. NUL (which a
// repeat can put into a text), CR, LF, the other control bytes, 0x7F and 0xFF are refused.
constexpr bool IsRunnableCommand(std::string_view command) {
  for (const char ch : command) {
    const auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F || b == 0xFF) return false;
  }
  return true;
}

// RevealEffect codes: the first title byte when it is below 31.
enum class RevealEffect : uint8_t {
  AllAtOnce = 0,
  RowsDown = 1,
  RowsUp = 2,
  ColumnsRight = 3,
  ColumnsLeft = 4,
  ColumnsInward = 5,   // 1, last, 2, last - 1, ...
  ColumnsOutward = 6,  // the order of ColumnsInward from its end
};
// The effect for an effect byte: codes 7..30 (and anything else) show all at once.
constexpr RevealEffect EffectOfByte(uint8_t b) {
  return b >= 1 && b <= 6 ? static_cast<RevealEffect>(b) : RevealEffect::AllAtOnce;
}

// ---------------------------------------------------------------------------------------------
// Little-endian byte helpers

constexpr uint16_t GetU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
constexpr uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
constexpr void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v & 0xFF);
  p[1] = static_cast<uint8_t>(v >> 8);
}
constexpr void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
}
void AppendU8(std::string& out, uint8_t v);
void AppendU16(std::string& out, uint16_t v);
void AppendU32(std::string& out, uint32_t v);

// ---------------------------------------------------------------------------------------------
// Records

struct HelpFileHeader {
  std::array<uint8_t, 3> magic{'H', 'H', '1'};
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the initial window
  uint8_t categoryCount = 0;
  uint16_t pageCount = 0;
  uint32_t categoryTableOffset = 0;
  uint32_t pageIndexOffset = 0;
  bool operator==(const HelpFileHeader&) const = default;
};

// One distinct result for each header check.
enum class [[nodiscard]] HeaderCheck : uint8_t{
    Ok = 0,
    TooShort = 1,  // fewer bytes than the header
    WrongMagic = 2,
    NoCategories = 3,
    TooManyCategories = 4,  // above 254
    NoPages = 5,
    TooManyPages = 6,          // above 2000
    CategoryTableOutside = 8,  // the category table does not fit in the file
    PageIndexOutside = 9,      // the page index does not fit in the file
};

// Reads the 18 header bytes (size is what the buffer holds); checks only size and magic.
HeaderCheck DecodeHelpFileHeader(const uint8_t* bytes, uint32_t size, HelpFileHeader& header);
// Writes the 18 header bytes.
void EncodeHelpFileHeader(const HelpFileHeader& header, uint8_t* bytes);
void AppendHelpFileHeader(std::string& out, const HelpFileHeader& header);
// Checks the counts against the limits and that both tables lie inside a file of fileSize bytes.
// More categories than pages is no fault: a category whose first page is the next one's owns
// no pages.
HeaderCheck CheckHelpFileHeader(const HelpFileHeader& header, uint32_t fileSize);

// The 13 attribute bytes that end every page record.
struct PageAttributes {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the window, frame included
  uint8_t frameColour = 0x17, textColour = 0x17, linkColour = 0x1E, currentLinkColour = 0x5E;
  uint8_t monoFrameColour = 0x07, monoTextColour = 0x07, monoLinkColour = 0x0F,
          monoCurrentLinkColour = 0x70;
  uint8_t borderStyle = 2;  // 0 blank, 1 single, 2 double; larger values act as 2
  bool operator==(const PageAttributes&) const = default;
};

// The record in effect before any window, colour or border directive: full screen, double frame.
inline constexpr PageAttributes defaultPageAttributes{1,    1,    80,   25,   0x17, 0x17, 0x1E,
                                                      0x5E, 0x07, 0x07, 0x0F, 0x70, 2};

PageAttributes DecodePageAttributes(const uint8_t* bytes);
void EncodePageAttributes(const PageAttributes& attributes, uint8_t* bytes);
void AppendPageAttributes(std::string& out, const PageAttributes& attributes);

// One category name record of the CategoryTable: length byte (0..12) and 12 bytes.
using CategoryName = BoundedText<12>;

// The CategoryTable as the engine holds it: entries 1..categoryCount are used, 0 is unused.
using FirstPageTable = std::array<uint16_t, maxCategories + 1>;
using CategoryNameTable = std::array<CategoryName, maxCategories + 1>;
struct CategoryTable {
  FirstPageTable firstPage{};
  CategoryNameTable names{};
  bool operator==(const CategoryTable&) const = default;
};

// Size in bytes of a CategoryTable with firstPageCount first-page entries and nameCount names.
constexpr uint32_t CategoryTableSize(uint32_t firstPageCount, uint32_t nameCount) {
  return 2 * firstPageCount + categoryNameRecordSize * nameCount;
}
// Appends firstPage[1..firstPageCount] then names[1..nameCount] (name bytes beyond the length
// are written as they are held).
void AppendCategoryTable(std::string& out, const FirstPageTable& firstPage, int firstPageCount,
                         const CategoryNameTable& names, int nameCount);
// Reads count entries of each from bytes, which must hold CategoryTableSize(count, count).
// A stored length above 12 is cut to 12.
void DecodeCategoryTable(const uint8_t* bytes, int count, FirstPageTable& firstPage,
                         CategoryNameTable& names);

// The PageIndex: entry p (1-based) is at pageIndexOffset + 4 * (p - 1).
constexpr uint32_t PageIndexEntryOffset(uint32_t pageIndexOffset, int page) {
  return pageIndexOffset + pageIndexEntrySize * static_cast<uint32_t>(page - 1);
}

// The category of page p: the last category k with firstPage[k] <= p (1 when none).
int CategoryOfPage(const FirstPageTable& firstPage, int categoryCount, int page);
// The last page of category k: firstPage[k + 1] - 1, or pageCount for the last category.
int LastPageOfCategory(const FirstPageTable& firstPage, int categoryCount, int pageCount, int k);

// A page record split into its parts. Offsets are from the start of the record.
struct PageRecord {
  uint32_t titleLength = 0;  // bytes of the title, effect byte included, at most 80
  uint32_t bodyOffset = 0;   // where the body starts (after the title's CR, if any)
  uint32_t bodyLength = 0;
  PageAttributes attributes;
  bool operator==(const PageRecord&) const = default;
};

enum class [[nodiscard]] RecordCheck : uint8_t{
    Ok = 0,
    TooShort = 1,    // shorter than the 13 attribute bytes
    TooLong = 2,     // longer than 5013 bytes
    Outside = 3,     // the record does not lie inside the file, or ends before it starts
    NoSuchPage = 4,  // a page number outside 1..pageCount, or its index entries outside the file
};

// Splits one record: the title is the bytes before the first CR among the first 80 (or all of
// the first 80, or all L bytes when L < 80 and no CR), the body the rest of the text part.
// When the title takes the whole text part and ends in StageEnds (0, 0, X: a page without any
// text line, possibly with empty overlays), those StageEnds are the body instead.
RecordCheck SplitPageRecord(std::span<const uint8_t> record, PageRecord& parts);

// Where page p's record lies: from its PageIndex entry to the next page's entry, or to the
// CategoryTable for the last page. indexEntries holds the 4 bytes of entry p followed, for every
// page but the last, by the 4 bytes of entry p + 1. On Ok, start and length give a record of
// 13..5013 bytes inside a file of fileSize bytes; otherwise they are 0. This is the one bounds
// check of a page record: every reader goes through it.
RecordCheck LocatePageRecord(const HelpFileHeader& header, uint32_t fileSize, int page,
                             std::span<const uint8_t> indexEntries, uint32_t& start,
                             uint32_t& length);
// The index bytes LocatePageRecord needs for page p (8, or 4 for the last page), and where they
// start in the file.
uint32_t PageIndexBytes(const HelpFileHeader& header, int page);

// Page p of a whole file held in memory, located and split: record is its bytes, parts its
// title, body and attributes. Never reads outside file. On failure record is empty.
RecordCheck ReadPageRecord(std::span<const uint8_t> file, const HelpFileHeader& header, int page,
                           std::span<const uint8_t>& record, PageRecord& parts);

// ---------------------------------------------------------------------------------------------
// The reserved block

// The 16 bytes between the header and the first record. A compiled file has there the page end
// sequence of the page before the first (0, 0, delay and the 13 attribute bytes in force when the
// first category begins), its first 8 bytes overwritten by two more copies of pageIndexOffset.
// So the last 8 bytes keep the start attributes from textColour to borderStyle.
inline constexpr uint32_t reservedOffset = headerSize;   // 18
inline constexpr uint32_t reservedAttributesOffset = 8;  // within the block
struct ReservedBlock {
  std::array<uint32_t, 2> pageIndexCopies{};
  // From textColour on; the window and frameColour are not kept (left at their defaults).
  PageAttributes startAttributes;
  bool operator==(const ReservedBlock&) const = default;
};
// Writes the 16 bytes.
void EncodeReservedBlock(const ReservedBlock& block, uint8_t* bytes);
// Reads the 16 bytes; the fields the block does not keep come from defaultPageAttributes.
ReservedBlock DecodeReservedBlock(const uint8_t* bytes);
// The first 34 bytes of a compiled file: the header and the reserved block, the copies of
// pageIndexOffset taken from the header.
void AppendFileStart(std::string& out, const HelpFileHeader& header,
                     const PageAttributes& startAttributes);

// ---------------------------------------------------------------------------------------------
// The body walker

enum class BodyEventKind : uint8_t {
  Character = 0,  // one character (3..255 except 13)
  LineBreak = 1,  // CR
  Colour = 2,     // ColourMark with its colour and monochrome values
  LinkOpen = 3,   // opening LinkMark with category, keep-screen prefix and page byte
  LinkClose = 4,  // closing LinkMark
  Repeat = 5,     // count (>= 1) copies of character
  StageEnd = 6,   // end of a display stage with its delay parameter
};

struct BodyEvent {
  BodyEventKind kind = BodyEventKind::Character;
  uint32_t position = 0;    // 1-based body position of the event's first byte
  uint8_t character = 0;    // Character, Repeat
  uint8_t count = 0;        // Repeat
  uint8_t colour = 0;       // Colour: the colour-display value
  uint8_t monoColour = 0;   // Colour: the monochrome value
  uint8_t category = 0;     // LinkOpen
  uint8_t page = 0;         // LinkOpen: page byte (the function code for category 255)
  bool keepScreen = false;  // LinkOpen: the KeepScreenPrefix was present
  uint8_t delay = 0;        // StageEnd: X (the pause is X * X ms)
  bool operator==(const BodyEvent&) const = default;
};

// Walk state over one body. Readers step it with NextBodyEvent; a reader may move `next`
// forward to skip bytes it has consumed itself.
struct BodyWalk {
  const uint8_t* body = nullptr;
  uint32_t length = 0;
  uint32_t next = 0;  // 0-based index of the next byte to read
  bool insideLink = false;
  bool truncated = false;  // the body ended inside a mark's arguments
};

BodyWalk StartBodyWalk(std::span<const uint8_t> body);
// The next event; false at the end of the body. A mark whose arguments run past the end ends
// the walk (truncated is set) without an event. Never reads outside the body.
//
// The byte after a StageEnd's delay is skipped when it is the CR that starts the next line of
// the page; any other byte there (the first byte of a further StageEnd, when a stage holds no
// text line) is read as usual.
bool NextBodyEvent(BodyWalk& walk, BodyEvent& event);

// The next event that is neither a Character nor a LineBreak; false at the end of the body.
// The same as stepping NextBodyEvent past those events, but runs of plain bytes are passed
// over several at a time.
bool NextBodyMark(BodyWalk& walk, BodyEvent& event);

// All events of a body, in order.
std::vector<BodyEvent> WalkBody(std::span<const uint8_t> body);

// Positions (1-based) of the opening LinkMark of each link, in body order, at most maxLinks;
// links beyond the 80th are ignored. This is the engine's link list.
std::vector<uint32_t> FindLinks(std::span<const uint8_t> body);
// The same list written into positions without allocating; returns the number of links.
uint32_t CollectLinks(std::span<const uint8_t> body, std::span<uint32_t, maxLinks> positions);

// The stored text of the link that opens at 1-based body position linkPosition: its characters
// and the expansion of its repeats, up to the closing LinkMark or the end of the body.
// Empty when no link opens there.
std::string StoredLinkText(std::span<const uint8_t> body, uint32_t linkPosition);

// Splits a command link's text "[argument]visible" when both parts are non-empty.
// The characters after a command link's opening mark that are not laid out: its bracketed
// argument with the brackets, when the link's text splits into an argument and a visible text;
// 0 for every other link.
uint32_t HiddenArgumentLength(std::span<const uint8_t> body, const BodyEvent& open);
bool SplitHiddenArgument(std::string_view text, std::string_view& argument,
                         std::string_view& visible);

// The text of a link as the viewer uses it: for command links (category 255, codes 246..249)
// whose text splits, the argument (withArgument) or the visible text; otherwise the stored text.
std::string LinkTextAt(std::span<const uint8_t> body, uint32_t linkPosition, bool withArgument);

}  // namespace format
