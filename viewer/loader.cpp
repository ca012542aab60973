// The help file loader: opening and validating a compiled help file, the path prompt, the
// category table, a fresh navigation state, and fetching single pages with their link lists.
#include <algorithm>

#include "console/input.h"
#include "console/path_names.h"
#include "console/screen.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

std::span<const uint8_t> BufferSpan(const uint8_t* data, uint32_t size) {
  return {data, size};
}

// Reads exactly count bytes at position.
bool ReadAt(platform::FileHandle file, uint32_t position, void* buffer, uint32_t count) {
  if (platform::SeekFile(file, position) != platform::DosError::Ok) return false;
  uint32_t got = 0;
  return platform::ReadFile(file, buffer, count, got) == platform::DosError::Ok && got == count;
}

// The text after the last backslash (or slash).
std::string_view FilePart(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/");
  return cut == std::string_view::npos ? name : name.substr(cut + 1);
}

// The window of a header or a page, kept on the screen: 1 <= x1 < x2 <= 80, 1 <= y1 < y2 <= 25.
void KeepWindowOnScreen(uint8_t& x1, uint8_t& y1, uint8_t& x2, uint8_t& y2) {
  x1 = std::clamp<uint8_t>(x1, 1, 79);
  x2 = std::clamp<uint8_t>(x2, static_cast<uint8_t>(x1 + 1), 80);
  y1 = std::clamp<uint8_t>(y1, 1, 24);
  y2 = std::clamp<uint8_t>(y2, static_cast<uint8_t>(y1 + 1), 25);
}

// Opens name and loads its header and category table into the engine. A file that is not a
// valid help file (wrong magic, too short, counts or tables outside the limits, a first-page
// table that is not ascending within the pages) is closed again. Shows nothing.
OpenResult TryOpen(std::string_view name) {
  ViewerEngine& e = Engine();
  platform::FileHandle file = platform::noFile;
  if (platform::OpenFile(name, platform::OpenMode::Read, file) != platform::DosError::Ok) {
    return OpenResult::NotFound;
  }
  uint32_t size = 0;
  uint8_t bytes[headerSize] = {};
  uint32_t got = 0;
  HelpFileHeader header;
  bool valid = platform::FileSize(file, size) == platform::DosError::Ok &&
               platform::ReadFile(file, bytes, headerSize, got) == platform::DosError::Ok &&
               DecodeHelpFileHeader(bytes, got, header) == HeaderCheck::Ok &&
               CheckHelpFileHeader(header, size) == HeaderCheck::Ok;
  std::vector<uint8_t> table;
  if (valid) {
    table.resize(CategoryTableSize(header.categoryCount, header.categoryCount));
    if (!ReadAt(file, header.categoryTableOffset, table.data(),
                static_cast<uint32_t>(table.size()))) {
      (void)platform::CloseFile(file);
      return OpenResult::ReadFailed;
    }
    FirstPageTable firstPage{};
    CategoryNameTable names{};
    DecodeCategoryTable(table.data(), header.categoryCount, firstPage, names);
    for (int k = 1; k <= header.categoryCount && valid; ++k) {
      uint16_t first = firstPage[static_cast<std::size_t>(k)];
      valid = first >= 1 && first <= header.pageCount &&
              (k == 1 || first >= firstPage[static_cast<std::size_t>(k - 1)]);
    }
    if (valid) {
      e.firstPage = firstPage;
      e.categoryNames = names;
    }
  }
  if (!valid) {
    (void)platform::CloseFile(file);
    return OpenResult::NotValid;
  }
  e.file = file;
  e.fileSize = size;
  e.x1 = header.x1;
  e.y1 = header.y1;
  e.x2 = header.x2;
  e.y2 = header.y2;
  KeepWindowOnScreen(e.x1, e.y1, e.x2, e.y2);
  e.categoryCount = header.categoryCount;
  e.pageCount = header.pageCount;
  e.categoryTableOffset = header.categoryTableOffset;
  e.pageIndexOffset = header.pageIndexOffset;
  return OpenResult::Ok;
}

void ShowNotValid(std::string_view name) {
  // A long path is shortened at its left, so that the box keeps the file's own name in view.
  console::MessageBox(console::ShortenLeft(name, 40) + " - Not a valid Corvil file");
}

void StartNavigation() {
  ViewerEngine& e = Engine();
  ViewerState& n = e.navigation;
  n = ViewerState{};
  for (int k = 1; k <= e.categoryCount; ++k) {
    n.categoryPage[static_cast<std::size_t>(k)] = e.firstPage[static_cast<std::size_t>(k)];
  }
  for (int p = 1; p <= maxPages; ++p) n.pageLink[static_cast<std::size_t>(p)] = 1;
  n.currentCategory = 1;
  e.helpFileOpen = true;
  e.searchText.Assign("");
  e.keepScreen = false;
}

}  // namespace

void CloseHelpFile() {
  ViewerEngine& e = Engine();
  if (e.file != platform::noFile) (void)platform::CloseFile(e.file);
  e.file = platform::noFile;
  e.helpFileOpen = false;
}

OpenResult OpenHelpFileQuietly(std::string_view name) {
  ViewerEngine& e = Engine();
  CloseHelpFile();
  OpenResult result = TryOpen(name);
  if (result != OpenResult::Ok) return result;
  e.fileName = std::string(name);
  StartNavigation();
  return OpenResult::Ok;
}

void OpenHelpFile(std::string& name) {
  ViewerEngine& e = Engine();
  CloseHelpFile();
  if (!console::FileExists(name) && name.find_first_of("\\/") != std::string::npos) {
    std::string local(FilePart(name));
    if (console::FileExists(local)) name = local;
  }
  OpenResult result = TryOpen(name);
  if (result == OpenResult::NotValid) ShowNotValid(name);
  while (result == OpenResult::NotFound || result == OpenResult::NotValid) {
    console::DrawWindow("", 1, 2, console::Console().messageColour, 12, 10, 52, 2, 0, 0);
    console::WriteText(" Help file not found.  Enter path\\filename:");
    console::GotoXY(2, 2);
    if (!console::EditLine(name, 40)) return;
    if (FilePart(name).find('.') == std::string_view::npos) name += ".hlp";
    result = TryOpen(name);
    if (result == OpenResult::NotFound) console::Beep();
    if (result == OpenResult::NotValid) ShowNotValid(name);
    console::RestoreScreen();
  }
  if (result != OpenResult::Ok) return;
  e.fileName = name;
  StartNavigation();
}

uint8_t FindCategory(std::string_view name) {
  const ViewerEngine& e = Engine();
  if (name == "SPECIAL") return specialCategory;
  for (int k = 1; k <= e.categoryCount && k <= maxCategories; ++k) {
    if (e.categoryNames[static_cast<std::size_t>(k)].View() == name) {
      return static_cast<uint8_t>(k);
    }
  }
  return 0;
}

// A record outside the file, overlapping the tables, shorter than its attributes or longer than
// 5013 bytes is refused (LocatePageRecord).
bool ReadPage(uint16_t p, uint32_t& length) {
  ViewerEngine& e = Engine();
  if (!e.helpFileOpen || p < 1 || p > e.pageCount) return false;
  HelpFileHeader header;
  header.pageCount = e.pageCount;
  header.categoryTableOffset = e.categoryTableOffset;
  header.pageIndexOffset = e.pageIndexOffset;
  uint8_t index[2 * pageIndexEntrySize] = {};
  const uint32_t count = PageIndexBytes(header, p);
  if (!ReadAt(e.file, PageIndexEntryOffset(e.pageIndexOffset, p), index, count)) return false;
  uint32_t start = 0, recordSize = 0;
  if (LocatePageRecord(header, e.fileSize, p, BufferSpan(index, count), start, recordSize) !=
      RecordCheck::Ok) {
    return false;
  }
  std::array<uint8_t, maxRecordSize> record;
  if (!ReadAt(e.file, start, record.data(), recordSize)) return false;
  PageRecord parts;
  if (SplitPageRecord(BufferSpan(record.data(), recordSize), parts) != RecordCheck::Ok) {
    return false;
  }
  e.pageTitle.Assign(
      std::string_view(reinterpret_cast<const char*>(record.data()), parts.titleLength));
  std::copy_n(record.data() + parts.bodyOffset, parts.bodyLength, e.pageBuffer.data());
  e.bodyLength = parts.bodyLength;
  length = parts.bodyLength;

  const PageAttributes& a = parts.attributes;
  e.x1 = a.x1;
  e.y1 = a.y1;
  e.x2 = a.x2;
  e.y2 = a.y2;
  KeepWindowOnScreen(e.x1, e.y1, e.x2, e.y2);
  e.borderStyle = a.borderStyle;
  bool colour = console::IsColourDisplay();
  const uint8_t values[4] = {colour ? a.frameColour : a.monoFrameColour,
                             colour ? a.textColour : a.monoTextColour,
                             colour ? a.linkColour : a.monoLinkColour,
                             colour ? a.currentLinkColour : a.monoCurrentLinkColour};
  uint8_t* targets[4] = {&e.frameColour, &e.textColour, &e.linkColour, &e.currentLinkColour};
  for (int i = 0; i < 4; ++i) {
    if (values[i] != 0) *targets[i] = values[i];
  }

  e.linkStart.fill(0);
  std::span<uint32_t, maxLinks> links(e.linkStart.data() + 1, maxLinks);
  e.linkCount =
      static_cast<uint16_t>(CollectLinks(BufferSpan(e.pageBuffer.data(), e.bodyLength), links));
  return true;
}

void FetchPage(uint16_t page, uint32_t& length) {
  ViewerEngine& e = Engine();
  length = 0;
  if (ReadPage(page, length)) return;
  // What the buffers hold after a failure: an empty page without links.
  e.pageTitle.Assign("");
  e.bodyLength = 0;
  e.linkStart.fill(0);
  e.linkCount = 0;
  length = 0;
  e.readError = true;
  console::MessageBox("Error reading help file");
}

}  // namespace viewer
