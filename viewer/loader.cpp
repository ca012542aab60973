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

// Where a help file's bytes come from: an open file, or the whole file in memory.
struct FileSource {
  platform::FileHandle file = platform::noFile;
  const std::string* bytes = nullptr;  // when not null, the file's bytes

  // Reads exactly count bytes at position.
  bool ReadAt(uint32_t position, void* buffer, uint32_t count) const {
    if (bytes != nullptr) {
      if (position > bytes->size() || count > bytes->size() - position) return false;
      std::copy_n(bytes->data() + position, count, static_cast<char*>(buffer));
      return true;
    }
    if (platform::SeekFile(file, position) != platform::DosError::Ok) return false;
    uint32_t got = 0;
    return platform::ReadFile(file, buffer, count, got) == platform::DosError::Ok && got == count;
  }
  bool Size(uint32_t& size) const {
    if (bytes != nullptr) {
      if (bytes->size() > UINT32_MAX) return false;
      size = static_cast<uint32_t>(bytes->size());
      return true;
    }
    return platform::FileSize(file, size) == platform::DosError::Ok;
  }
};

// The source of the open file.
FileSource OpenSource() {
  const ViewerEngine& e = Engine();
  return e.file != platform::noFile ? FileSource{e.file, nullptr}
                                    : FileSource{platform::noFile, &e.fileBytes};
}

// Reads the record of page p of the open file. A record outside the file, overlapping the
// tables, shorter than its attributes or longer than 5013 bytes is refused (LocatePageRecord).
bool ReadRecord(uint16_t p, std::array<uint8_t, maxRecordSize>& record, uint32_t& recordSize) {
  const ViewerEngine& e = Engine();
  if (!e.helpFileOpen || p < 1 || p > e.pageCount) return false;
  HelpFileHeader header;
  header.pageCount = e.pageCount;
  header.categoryTableOffset = e.categoryTableOffset;
  header.pageIndexOffset = e.pageIndexOffset;
  uint8_t index[2 * pageIndexEntrySize] = {};
  const uint32_t count = PageIndexBytes(header, p);
  const FileSource source = OpenSource();
  if (!source.ReadAt(PageIndexEntryOffset(e.pageIndexOffset, p), index, count)) return false;
  uint32_t start = 0;
  if (LocatePageRecord(header, e.fileSize, p, BufferSpan(index, count), start, recordSize) !=
      RecordCheck::Ok) {
    return false;
  }
  return source.ReadAt(start, record.data(), recordSize);
}

// The record of page p of the open file as bytes; empty when it cannot be read.
std::string RecordBytes(uint16_t p) {
  std::array<uint8_t, maxRecordSize> record;
  uint32_t size = 0;
  if (!ReadRecord(p, record, size)) return {};
  return std::string(reinterpret_cast<const char*>(record.data()), size);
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

// The header and category table of a help file, checked: the magic, the counts and tables
// inside the limits and the file, a first-page table ascending within the pages.
struct FileTables {
  HelpFileHeader header;
  uint32_t size = 0;
  FirstPageTable firstPage{};
  CategoryNameTable names{};
};

OpenResult ReadTables(const FileSource& source, FileTables& tables) {
  uint8_t bytes[headerSize] = {};
  HelpFileHeader& header = tables.header;
  bool valid = source.Size(tables.size) && tables.size >= headerSize &&
               source.ReadAt(0, bytes, headerSize) &&
               DecodeHelpFileHeader(bytes, headerSize, header) == HeaderCheck::Ok &&
               CheckHelpFileHeader(header, tables.size) == HeaderCheck::Ok;
  if (!valid) return OpenResult::NotValid;
  std::vector<uint8_t> table(CategoryTableSize(header.categoryCount, header.categoryCount));
  if (!source.ReadAt(header.categoryTableOffset, table.data(),
                     static_cast<uint32_t>(table.size()))) {
    return OpenResult::ReadFailed;
  }
  DecodeCategoryTable(table.data(), header.categoryCount, tables.firstPage, tables.names);
  for (int k = 1; k <= header.categoryCount; ++k) {
    const uint16_t first = tables.firstPage[static_cast<std::size_t>(k)];
    if (first < 1 || first > header.pageCount ||
        (k > 1 && first < tables.firstPage[static_cast<std::size_t>(k - 1)])) {
      return OpenResult::NotValid;
    }
  }
  return OpenResult::Ok;
}

// Makes the checked tables the engine's.
void UseTables(const FileTables& tables) {
  ViewerEngine& e = Engine();
  const HelpFileHeader& header = tables.header;
  e.firstPage = tables.firstPage;
  e.categoryNames = tables.names;
  e.fileSize = tables.size;
  e.x1 = header.x1;
  e.y1 = header.y1;
  e.x2 = header.x2;
  e.y2 = header.y2;
  KeepWindowOnScreen(e.x1, e.y1, e.x2, e.y2);
  e.categoryCount = header.categoryCount;
  e.pageCount = header.pageCount;
  e.categoryTableOffset = header.categoryTableOffset;
  e.pageIndexOffset = header.pageIndexOffset;
}

// Opens name and loads its header and category table into the engine. A file that is not a
// valid help file is closed again. Shows nothing.
OpenResult TryOpen(std::string_view name) {
  ViewerEngine& e = Engine();
  platform::FileHandle file = platform::noFile;
  if (platform::OpenFile(name, platform::OpenMode::Read, file) != platform::DosError::Ok) {
    return OpenResult::NotFound;
  }
  FileTables tables;
  const OpenResult result = ReadTables(FileSource{file, nullptr}, tables);
  if (result != OpenResult::Ok) {
    (void)platform::CloseFile(file);
    return result;
  }
  e.file = file;
  e.fileBytes.clear();
  UseTables(tables);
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
  e.fileBytes.clear();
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

OpenResult OpenHelpBytes(std::string_view name, std::string bytes) {
  ViewerEngine& e = Engine();
  CloseHelpFile();
  FileTables tables;
  const OpenResult result = ReadTables(FileSource{platform::noFile, &bytes}, tables);
  if (result != OpenResult::Ok) return result;
  e.fileBytes = std::move(bytes);
  UseTables(tables);
  e.fileName = std::string(name);
  StartNavigation();
  return OpenResult::Ok;
}

namespace {

// Where the categories and pages of the file before a reload are found in the new one.
struct PlaceMap {
  const ViewerEngine& old;  // the engine before the reload (a copy)
  const FileTables& now;

  // The new category of the old category k (by name); 0 when it is gone.
  int Category(int k) const {
    if (k < 1 || k > old.categoryCount) return 0;
    const std::string_view name = old.categoryNames[static_cast<std::size_t>(k)].View();
    for (int n = 1; n <= now.header.categoryCount; ++n) {
      if (now.names[static_cast<std::size_t>(n)].View() == name) return n;
    }
    return 0;
  }
  // The new page of old page p of old category k: the same page of its category; 0 when the
  // category or that page of it is gone.
  int Page(int k, int p) const {
    const int n = Category(k);
    if (n == 0 || p < 1) return 0;
    const int inCategory = p - old.firstPage[static_cast<std::size_t>(k)] + 1;
    const int first = now.firstPage[static_cast<std::size_t>(n)];
    const int last =
        LastPageOfCategory(now.firstPage, now.header.categoryCount, now.header.pageCount, n);
    return inCategory >= 1 && first + inCategory - 1 <= last ? first + inCategory - 1 : 0;
  }
  // The entry in the new file, or an empty one (page 0) when its page is gone.
  HistoryEntry Entry(const HistoryEntry& entry) const {
    const int page = Page(entry.category, entry.page);
    if (page == 0) return HistoryEntry{};
    return HistoryEntry{static_cast<uint8_t>(Category(entry.category)), static_cast<uint16_t>(page),
                        entry.link, entry.overlaid};
  }
};

// The navigation state of the old file, carried over to the new one.
ViewerState CarriedNavigation(const PlaceMap& map, uint16_t& shownPage) {
  const ViewerState& was = map.old.navigation;
  const FileTables& now = map.now;
  ViewerState n{};
  for (int k = 1; k <= now.header.categoryCount; ++k) {
    n.categoryPage[static_cast<std::size_t>(k)] = now.firstPage[static_cast<std::size_t>(k)];
  }
  for (int p = 1; p <= maxPages; ++p) n.pageLink[static_cast<std::size_t>(p)] = 1;
  for (int k = 1; k <= map.old.categoryCount; ++k) {
    const int category = map.Category(k);
    const int remembered = map.Page(k, was.categoryPage[static_cast<std::size_t>(k)]);
    if (category != 0 && remembered != 0) {
      n.categoryPage[static_cast<std::size_t>(category)] = static_cast<uint16_t>(remembered);
    }
    const int first = map.old.firstPage[static_cast<std::size_t>(k)];
    const int last =
        LastPageOfCategory(map.old.firstPage, map.old.categoryCount, map.old.pageCount, k);
    for (int p = first; p <= last && p <= maxPages; ++p) {
      const int page = map.Page(k, p);
      if (page != 0) {
        n.pageLink[static_cast<std::size_t>(page)] = was.pageLink[static_cast<std::size_t>(p)];
      }
    }
  }
  // The shown place: the same page, else the last page of its category, else the first
  // category at its first page.
  const int category = map.Category(was.currentCategory);
  int page = map.Page(was.currentCategory, map.old.currentPage);
  if (category == 0) {
    n.currentCategory = 1;
    page = now.firstPage[1];
  } else {
    n.currentCategory = static_cast<uint8_t>(category);
    if (page == 0) {
      page = LastPageOfCategory(now.firstPage, now.header.categoryCount, now.header.pageCount,
                                category);
    }
  }
  shownPage = static_cast<uint16_t>(page);
  n.categoryPage[n.currentCategory] = shownPage;
  // History from its oldest kept entry to its newest, without the entries whose pages went.
  std::vector<HistoryEntry> kept;
  int slot = std::clamp<int>(was.historyIndex, 1, historySize);
  for (int i = 0; i < historySize && was.history[static_cast<std::size_t>(slot)].page != 0; ++i) {
    const HistoryEntry entry = map.Entry(was.history[static_cast<std::size_t>(slot)]);
    if (entry.page != 0) kept.insert(kept.begin(), entry);
    slot = slot == 1 ? historySize : slot - 1;
  }
  for (std::size_t i = 0; i < kept.size(); ++i) n.history[i + 1] = kept[i];
  n.historyIndex = static_cast<uint8_t>(std::max<std::size_t>(kept.size(), 1));
  for (int i = 0; i < was.forwardCount; ++i) {
    const HistoryEntry entry = map.Entry(was.forward[static_cast<std::size_t>(i)]);
    if (entry.page != 0) n.forward[n.forwardCount++] = entry;
  }
  for (std::size_t b = 1; b < n.bookmarks.size(); ++b) {
    const Bookmark mark = was.bookmarks[b];
    const int markCategory = map.Category(mark.category);
    const int markPage = map.Page(mark.category, mark.page);
    if (markCategory != 0 && markPage != 0) {
      n.bookmarks[b] =
          Bookmark{static_cast<uint8_t>(markCategory), static_cast<uint16_t>(markPage)};
    }
  }
  const int overlaid = map.Page(was.currentCategory, was.overlaidPage);
  n.overlaidPage = static_cast<uint16_t>(overlaid);
  return n;
}

}  // namespace

OpenResult ReloadHelpBytes(std::string bytes) {
  ViewerEngine& e = Engine();
  FileTables tables;
  const OpenResult result = ReadTables(FileSource{platform::noFile, &bytes}, tables);
  if (result != OpenResult::Ok) return result;
  const std::string shownRecord = RecordBytes(e.currentPage);
  // The engine as it was (without the old file's bytes, which go), for the old tables.
  e.fileBytes.clear();
  const ViewerEngine old = e;
  uint16_t shown = 1;
  const ViewerState navigation = CarriedNavigation(PlaceMap{old, tables}, shown);
  if (e.file != platform::noFile) (void)platform::CloseFile(e.file);
  e.file = platform::noFile;
  e.fileBytes = std::move(bytes);
  UseTables(tables);
  e.navigation = navigation;
  e.currentPage = shown;
  e.helpFileOpen = true;
  e.drawWhole = !shownRecord.empty() && RecordBytes(shown) == shownRecord;
  uint32_t length = 0;
  if (ReadPage(shown, length)) {
    uint8_t& link = e.navigation.pageLink[shown];
    if (link > e.linkCount) link = 1;
  }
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

bool ReadPage(uint16_t p, uint32_t& length) {
  ViewerEngine& e = Engine();
  std::array<uint8_t, maxRecordSize> record;
  uint32_t recordSize = 0;
  if (!ReadRecord(p, record, recordSize)) return false;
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
