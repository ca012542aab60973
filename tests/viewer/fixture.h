// A small test-only writer of compiled help files from a readable description, so that tests
// can build the exact files they need (valid or damaged) without the compiler.
//
// Body notation (Body()): characters stand for themselves, "\n" is a line break (CR), and
// marks are written in braces:
//   {L c p}      opening LinkMark with category c and page byte p
//   {L c + p}    the same with the KeepScreenPrefix
//   {/L}         closing LinkMark
//   {C a m}      ColourMark with colour value a and monochrome value m
//   {R n ch}     RepeatMark: n copies of the character ch (a single character; "sp" is a space)
//   {S x}        StageEnd with delay parameter x, followed by the CR of the next line
//   {S! x}       StageEnd without the following CR
//   {x HH}       one raw byte given in hex
//   {{           a literal "{"
// Numbers are decimal.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/help_format.h"

namespace fixture {

// Turns the notation above into body bytes. A malformed mark aborts the test program.
inline std::string Body(std::string_view text) {
  std::string out;
  std::size_t i = 0;
  auto fail = [&]() {
    fprintf(stderr, "fixture::Body: bad mark at %zu in \"%.*s\"\n", i,
            static_cast<int>(text.size()), text.data());
    std::abort();
  };
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      out.push_back('\r');
      ++i;
      continue;
    }
    if (c != '{') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '{') {
      out.push_back('{');
      i += 2;
      continue;
    }
    std::size_t close = text.find('}', i);
    if (close == std::string_view::npos) fail();
    std::string_view mark = text.substr(i + 1, close - i - 1);
    std::vector<std::string> words;
    std::size_t w = 0;
    while (w < mark.size()) {
      while (w < mark.size() && mark[w] == ' ') ++w;
      std::size_t end = w;
      while (end < mark.size() && mark[end] != ' ') ++end;
      if (end > w) words.emplace_back(mark.substr(w, end - w));
      w = end;
    }
    auto number = [&](const std::string& word) {
      char* end = nullptr;
      long v = strtol(word.c_str(), &end, 10);
      if (end == word.c_str() || *end != 0 || v < 0 || v > 255) fail();
      return static_cast<char>(v);
    };
    if (words.empty()) fail();
    const std::string& kind = words[0];
    if (kind == "L" && words.size() == 3) {
      out += {'\x01', number(words[1]), number(words[2])};
    } else if (kind == "L" && words.size() == 4 && words[2] == "+") {
      out += {'\x01', number(words[1]), '\xFF', number(words[3])};
    } else if (kind == "/L" && words.size() == 1) {
      out.push_back('\x01');
    } else if (kind == "C" && words.size() == 3) {
      out += {'\x02', number(words[1]), number(words[2])};
    } else if (kind == "R" && words.size() == 3) {
      char ch = words[2] == "sp" ? ' ' : words[2].size() == 1 ? words[2][0] : (fail(), ' ');
      out += {'\x00', number(words[1]), ch};
    } else if (kind == "S" && words.size() == 2) {
      out += {'\x00', '\x00', number(words[1]), '\r'};
    } else if (kind == "S!" && words.size() == 2) {
      out += {'\x00', '\x00', number(words[1])};
    } else if (kind == "x" && words.size() == 2) {
      char* end = nullptr;
      long v = strtol(words[1].c_str(), &end, 16);
      if (*end != 0 || v < 0 || v > 255) fail();
      out.push_back(static_cast<char>(v));
    } else {
      fail();
    }
    i = close + 1;
  }
  return out;
}

struct Page {
  std::string title;  // without the effect byte
  std::string body;   // body bytes (use Body()); lines as the compiler writes them
  int effect = 0;     // the effect byte; -1 writes no effect byte
  uint8_t delay = 0;  // X of the final StageEnd
  viewer::PageAttributes attributes = viewer::defaultPageAttributes;
  bool finalStageEnd = true;
  // When set, the whole text part (title line and body) is these bytes and the fields above
  // except attributes are ignored.
  bool rawText = false;
  std::string text;
};

// A page with a title and a body in the notation of Body(), default attributes.
inline Page TextPage(std::string title, std::string_view body,
                     viewer::PageAttributes attributes = viewer::defaultPageAttributes) {
  Page page;
  page.title = std::move(title);
  page.body = Body(body);
  page.attributes = attributes;
  return page;
}

struct Category {
  std::string name;
  std::vector<Page> pages;
};

struct File {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  std::vector<Category> categories;
};

// The text part of a page record: effect byte, title, the CR that ends the title (when the
// body has a line), body, final StageEnd.
inline std::string TextPart(const Page& page) {
  if (page.rawText) return page.text;
  std::string out;
  if (page.effect >= 0) out.push_back(static_cast<char>(page.effect));
  out += page.title;
  if (!page.body.empty()) {
    out.push_back('\r');
    out += page.body;
  }
  if (page.finalStageEnd) out += {'\x00', '\x00', static_cast<char>(page.delay)};
  return out;
}

// The bytes of a complete compiled help file laid out as the compiler lays it out.
inline std::string Build(const File& file) {
  viewer::HelpFileHeader header;
  header.x1 = file.x1;
  header.y1 = file.y1;
  header.x2 = file.x2;
  header.y2 = file.y2;
  header.categoryCount = static_cast<uint8_t>(file.categories.size());
  std::string out(viewer::firstRecordOffset, '\0');
  std::vector<uint32_t> offsets;
  viewer::FirstPageTable firstPage{};
  viewer::CategoryNameTable names{};
  std::size_t k = 0;
  for (const Category& category : file.categories) {
    ++k;
    firstPage[k] = static_cast<uint16_t>(offsets.size() + 1);
    viewer::SetText(names[k], category.name);
    for (const Page& page : category.pages) {
      offsets.push_back(static_cast<uint32_t>(out.size()));
      out += TextPart(page);
      viewer::AppendPageAttributes(out, page.attributes);
    }
  }
  header.pageCount = static_cast<uint16_t>(offsets.size());
  header.categoryTableOffset = static_cast<uint32_t>(out.size());
  viewer::AppendCategoryTable(out, firstPage, static_cast<int>(k), names, static_cast<int>(k));
  header.pageIndexOffset = static_cast<uint32_t>(out.size());
  for (uint32_t offset : offsets) viewer::AppendU32(out, offset);
  uint8_t bytes[viewer::headerSize];
  viewer::EncodeHelpFileHeader(header, bytes);
  out.replace(0, viewer::headerSize, reinterpret_cast<const char*>(bytes), viewer::headerSize);
  return out;
}

// A one-category file of the given pages, the usual start of a test.
inline File OneCategory(std::vector<Page> pages, std::string name = "MAIN") {
  File file;
  file.categories.push_back(Category{std::move(name), std::move(pages)});
  return file;
}

// Attributes with a window and the default colours.
inline viewer::PageAttributes Window(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2,
                                     uint8_t borderStyle = 2) {
  viewer::PageAttributes a = viewer::defaultPageAttributes;
  a.x1 = x1;
  a.y1 = y1;
  a.x2 = x2;
  a.y2 = y2;
  a.borderStyle = borderStyle;
  return a;
}

}  // namespace fixture
