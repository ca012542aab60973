// Damaged variants of a few valid compiled help files, shared by the tests that feed hostile
// files to the viewer and to the publishing tools: header and table fields set to edge values,
// truncations, records out of order or oversized, and every value at each mark position.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/fixture.h"
#include "viewer/help_format.h"

namespace corruption {

using fixture::TextPage;

// What a variant must come to; Any where either is sound.
enum class Expect : uint8_t { Any = 0, Refused = 1, Shown = 2 };

struct Variant {
  std::string name;
  std::string bytes;
  Expect expect = Expect::Any;
};

// A file with three categories (the middle one owning no pages), effects, colours, repeats,
// normal, keep-screen and command links, an overlay page, an 80-byte title without a CR and a
// page without text lines.
inline fixture::File RichFile() {
  const viewer::PageAttributes small = fixture::Window(30, 4, 70, 12, 1);
  fixture::File file;
  fixture::Page overlay = TextPage("Overlay", "First stage\nline two{S 3}Second stage over it",
                                   fixture::Window(10, 5, 70, 20, 1));
  overlay.effect = 3;
  overlay.delay = 2;
  fixture::Page longTitle;
  longTitle.rawText = true;
  longTitle.text = std::string(80, 'T') + "Body after the title" + std::string("\0\0\0", 3);
  longTitle.attributes = small;
  fixture::Page noLines = TextPage("No lines", "", small);
  noLines.effect = 1;
  file.categories.push_back({"MAIN",
                             {TextPage("Contents",
                                       "Welcome to the {C 30 112}help{C 0 0} file.\n"
                                       "{L 3 1}Topics{/L} and {L 0 + 2}Keep{/L} here\n"
                                       "{R 5 -}{C 128 128}blink{C 1 1}\n"
                                       "{L 255 246}[echo hi]Say hi{/L} {L 255 252}Print all{/L}"),
                              overlay, longTitle}});
  file.categories.push_back({"EMPTY", {}});
  file.categories.push_back(
      {"TOPICS",
       {TextPage("Topic one", "A {L 1 1}x{R 4 y}z{/L} link with a repeat\nhelp HELP Help", small),
        noLines}});
  return file;
}

inline fixture::File SmallFile() {
  return fixture::OneCategory(
      {TextPage("Only", "One page, one {L 0 1}link{/L}.", fixture::Window(20, 10, 60, 14))});
}

// 80 links on one page and a body close to the 5000-byte limit.
inline fixture::File FullPageFile() {
  std::string body;
  for (int i = 0; i < 80; ++i) body += "{L 1 1}L" + std::to_string(i) + "{/L} ";
  body += "\n";
  std::string page = fixture::Body(body);
  page += std::string(4990 - page.size() - 10, 'w');
  fixture::Page p;
  p.title = "Full";
  p.body = page;
  return fixture::OneCategory({p, TextPage("Next", "next")});
}

// Every kind of mark on one page, and a second page: the base of the control-byte variants.
// Small windows keep each of its many runs short.
inline fixture::File MarksFile() {
  const viewer::PageAttributes small = fixture::Window(5, 3, 45, 10);
  return fixture::OneCategory(
      {TextPage("Marks",
                "A {C 30 112}colour{C 0 0} {L 1 2}link{/L} {L 0 + 2}keep{/L}\n"
                "{R 5 -}{C 128 128}b{L 255 246}[echo hi]Run{/L}{S 3}"
                "{L 1 1}x{R 4 y}z{/L}\n{C 1 1}end",
                small),
       TextPage("Second", "help", small)});
}

// Field positions of a built file.
struct Layout {
  uint32_t categoryTable = 0, pageIndex = 0;
  int categories = 0, pages = 0;
  std::vector<uint32_t> recordStart;  // index p - 1
  uint32_t RecordEnd(int p) const {
    return p < pages ? recordStart[static_cast<std::size_t>(p)] : categoryTable;
  }
};

inline Layout LayoutOf(const std::string& bytes) {
  const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
  Layout l;
  l.categories = b[7];
  l.pages = viewer::GetU16(b + 8);
  l.categoryTable = viewer::GetU32(b + 10);
  l.pageIndex = viewer::GetU32(b + 14);
  for (int p = 0; p < l.pages; ++p) {
    l.recordStart.push_back(viewer::GetU32(b + l.pageIndex + 4 * static_cast<uint32_t>(p)));
  }
  return l;
}

inline void Put8(std::string& s, uint32_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
}
inline void Put16(std::string& s, uint32_t at, uint32_t v) {
  viewer::PutU16(reinterpret_cast<uint8_t*>(s.data() + at), static_cast<uint16_t>(v));
}
inline void Put32(std::string& s, uint32_t at, uint32_t v) {
  viewer::PutU32(reinterpret_cast<uint8_t*>(s.data() + at), v);
}

struct Field {
  std::string name;
  uint32_t offset;
  int width;       // 1, 2 or 4 bytes
  uint32_t limit;  // the largest value the format allows there
  Expect aboveLimit;
};

// Every field set to 0, 1, its limit, limit + 1 and all ones, and offsets moved by one either
// way and past the end of the file.
inline void AddFieldVariants(std::vector<Variant>& out, const std::string& base,
                             const std::string& tag, const std::vector<Field>& fields) {
  const auto size = static_cast<uint32_t>(base.size());
  for (const Field& f : fields) {
    uint32_t ones = f.width == 1 ? 0xFFu : f.width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
    uint32_t current =
        f.width == 1   ? static_cast<uint8_t>(base[f.offset])
        : f.width == 2 ? viewer::GetU16(reinterpret_cast<const uint8_t*>(base.data() + f.offset))
                       : viewer::GetU32(reinterpret_cast<const uint8_t*>(base.data() + f.offset));
    struct Value {
      uint32_t v;
      Expect expect;
    };
    std::vector<Value> values = {{0, Expect::Any},           {1, Expect::Any},
                                 {f.limit, Expect::Any},     {f.limit + 1, f.aboveLimit},
                                 {ones, f.aboveLimit},       {current - 1, Expect::Any},
                                 {current + 1, Expect::Any}, {size, Expect::Any},
                                 {size + 1, Expect::Any},    {size + 1000, Expect::Any}};
    for (const Value& value : values) {
      Variant v{tag + " " + f.name + "=" + std::to_string(value.v & ones), base, value.expect};
      if (f.width == 1) Put8(v.bytes, f.offset, value.v);
      if (f.width == 2) Put16(v.bytes, f.offset, value.v);
      if (f.width == 4) Put32(v.bytes, f.offset, value.v);
      out.push_back(std::move(v));
    }
  }
}

inline std::vector<Field> HeaderAndTableFields(const std::string& base) {
  Layout l = LayoutOf(base);
  const auto size = static_cast<uint32_t>(base.size());
  std::vector<Field> fields = {
      {"x1", 3, 1, 80, Expect::Shown},
      {"y1", 4, 1, 25, Expect::Shown},
      {"x2", 5, 1, 80, Expect::Shown},
      {"y2", 6, 1, 25, Expect::Shown},
      {"categoryCount", 7, 1, 254, Expect::Refused},
      {"pageCount", 8, 2, 2000, Expect::Refused},
      {"categoryTableOffset", 10, 4, size, Expect::Refused},
      {"pageIndexOffset", 14, 4, size, Expect::Refused},
  };
  for (int k = 0; k < l.categories; ++k) {
    fields.push_back({"firstPage[" + std::to_string(k + 1) + "]",
                      l.categoryTable + 2 * static_cast<uint32_t>(k), 2,
                      static_cast<uint32_t>(l.pages), Expect::Refused});
  }
  for (int k = 0; k < l.categories; ++k) {
    uint32_t at =
        l.categoryTable + 2 * static_cast<uint32_t>(l.categories) + 13 * static_cast<uint32_t>(k);
    fields.push_back({"nameLength[" + std::to_string(k + 1) + "]", at, 1, 12, Expect::Shown});
  }
  for (int p = 0; p < l.pages; ++p) {
    fields.push_back({"pageIndex[" + std::to_string(p + 1) + "]",
                      l.pageIndex + 4 * static_cast<uint32_t>(p), 4, l.categoryTable,
                      Expect::Shown});
  }
  return fields;
}

// Truncation at every byte of the header and of the tables, and at every seventh byte of the
// page records.
inline void AddTruncations(std::vector<Variant>& out, const std::string& base,
                           const std::string& tag) {
  Layout l = LayoutOf(base);
  for (uint32_t n = 0; n < base.size(); ++n) {
    bool inTables = n <= viewer::firstRecordOffset || n >= l.categoryTable;
    if (!inTables && n % 7 != 0) continue;
    out.push_back({tag + " cut at " + std::to_string(n), base.substr(0, n), Expect::Refused});
  }
}

// Records out of order, overlapping, empty and longer than the limit.
inline void AddRecordVariants(std::vector<Variant>& out, const std::string& base,
                              const std::string& tag) {
  Layout l = LayoutOf(base);
  for (int p = 1; p < l.pages; ++p) {
    auto at = l.pageIndex + 4 * static_cast<uint32_t>(p);
    auto prev = l.recordStart[static_cast<std::size_t>(p - 1)];
    std::string pn = std::to_string(p + 1);
    Variant same{tag + " record " + pn + " starts with the previous", base};
    Put32(same.bytes, at, prev);
    out.push_back(same);
    Variant inside{tag + " record " + pn + " starts inside the previous", base};
    Put32(inside.bytes, at, prev + 5);
    out.push_back(inside);
    Variant reversed{tag + " records " + pn + " and " + std::to_string(p) + " swapped", base};
    Put32(reversed.bytes, at, prev);
    Put32(reversed.bytes, at - 4, l.recordStart[static_cast<std::size_t>(p)]);
    out.push_back(reversed);
    Variant inTables{tag + " record " + pn + " inside the tables", base};
    Put32(inTables.bytes, at, l.categoryTable + 3);
    out.push_back(inTables);
  }
  // The last record made longer than 5013 bytes: filler inserted before the tables.
  std::string grown = base;
  const uint32_t extra = viewer::maxRecordSize + 1 -
                         (l.categoryTable - l.recordStart[static_cast<std::size_t>(l.pages - 1)]);
  grown.insert(l.categoryTable, std::string(extra, 'g'));
  Put32(grown, 10, l.categoryTable + extra);
  Put32(grown, 14, l.pageIndex + extra);
  out.push_back({tag + " last record of 5014 bytes", grown, Expect::Shown});
  std::string huge = grown;
  huge.insert(l.categoryTable, std::string(20000, 'h'));
  Put32(huge, 10, l.categoryTable + extra + 20000);
  Put32(huge, 14, l.pageIndex + extra + 20000);
  out.push_back({tag + " last record of 25013 bytes", huge, Expect::Shown});
}

// Every byte value at each position of a mark or its arguments in page p's body.
inline void AddControlByteVariants(std::vector<Variant>& out, const std::string& base,
                                   const std::string& tag, int p) {
  Layout l = LayoutOf(base);
  uint32_t start = l.recordStart[static_cast<std::size_t>(p - 1)];
  uint32_t end = l.RecordEnd(p);
  const auto* record = reinterpret_cast<const uint8_t*>(base.data() + start);
  viewer::PageRecord parts;
  ASSERT_EQ(viewer::SplitPageRecord({record, end - start}, parts), viewer::RecordCheck::Ok);
  std::span<const uint8_t> body(record + parts.bodyOffset, parts.bodyLength);
  std::vector<uint32_t> positions;  // 0-based body offsets
  for (const viewer::BodyEvent& event : viewer::WalkBody(body)) {
    uint32_t first = event.position - 1;
    uint32_t width = 1;
    switch (event.kind) {
      case viewer::BodyEventKind::Character:
        width = 0;
        break;
      case viewer::BodyEventKind::Colour:
      case viewer::BodyEventKind::Repeat:
      case viewer::BodyEventKind::StageEnd:
        width = 3;
        break;
      case viewer::BodyEventKind::LinkOpen:
        width = event.keepScreen ? 4 : 3;
        break;
      default:
        break;
    }
    for (uint32_t i = 0; i < width; ++i) positions.push_back(first + i);
  }
  for (uint32_t position : positions) {
    uint32_t at = start + parts.bodyOffset + position;
    for (int value = 0; value < 256; ++value) {
      Variant v{tag + " page " + std::to_string(p) + " body byte " + std::to_string(position + 1) +
                    "=" + std::to_string(value),
                base, Expect::Shown};
      Put8(v.bytes, at, static_cast<uint32_t>(value));
      out.push_back(std::move(v));
    }
  }
}

struct Base {
  const char* tag;
  std::string bytes;
};

inline std::vector<Base> Bases() {
  return {{"rich", fixture::Build(RichFile())},
          {"small", fixture::Build(SmallFile())},
          {"full", fixture::Build(FullPageFile())}};
}

}  // namespace corruption
