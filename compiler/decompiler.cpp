// The decompiler: reads the header, the category table and each page record, and writes the
// directives and text lines that make them. Each text line is written as a source line, then
// encoded again with the compiler's encoder and compared with the stored bytes; the window it
// is encoded in is the page's, unless the stored padding or width shows another.
#include "compiler/decompiler.h"

#include <algorithm>
#include <array>
#include <span>

#include "compiler/compile.h"
#include "compiler/encoder.h"
#include "compiler/language.h"
#include "format/help_format.h"
#include "platform/codepage.h"

namespace compiler {

namespace {

constexpr std::string_view crlf = "\r\n";
// The first line of a source with bytes above 127: its three bytes are no UTF-8, so the
// compiler reads the source as code page 437.
constexpr std::string_view cp437Comment = "!. Code page 437 text: \xB0\xB1\xB2";

// The one source of a round trip's compile, whatever path is asked for.
class SourceInMemory final : public SourceProvider {
 public:
  std::string_view text;
  bool Read(const std::string& /*hostPath*/, SourceBytes& source, uint16_t& /*dosError*/,
            std::string& /*hostReason*/) override {
    source.bytes = std::string(text);
    source.cp437 = false;
    return true;
  }
};

// The text memories that stand for characters a text line cannot hold as they are.
struct Escape {
  std::string_view name;
  std::string_view text;
};
constexpr std::array<Escape, 4> escapes = {{
    {"TILDE", "~"},    // a tilde would open a link
    {"BANG", "!"},     // the first "!" of a "!!(" would begin a reference
    {"LETTERC", "C"},  // a C right after a tilde would make a colour change
    {"LETTERSC", "c"},
}};
static_assert(escapes.size() == 4);

// What the source written so far has set, as the compiler will hold it: what a page's trial
// saves and puts back when another reading of the page is tried.
struct SourceSettings {
  format::PageAttributes attributes = format::defaultPageAttributes;
  uint8_t delay = 0;
  std::string title;  // effect byte and text
  int page = 0;
  bool autoPage = false;  // !AUTOPAGE is on: a full stage ends its page
  bool pageDue = false;   // a full stage ended the last page; the next begins with its text
  std::array<bool, escapes.size()> escapeUsed{};
};

constexpr std::size_t problemKinds = static_cast<std::size_t>(DecompileProblemKind::RoundTrip) + 1;
// !REM lines written for one kind of problem; the rest are only counted.
constexpr int remarksPerKind = 10;

struct Decompiler {
  std::string_view file;
  format::HelpFileHeader header;
  format::CategoryTable table;
  TextMemoryTable memories;  // the escapes, for encoding lines again
  std::string out;
  std::vector<DecompileProblem> problems;  // the first of each kind, with its count
  std::array<int, problemKinds> problemCounts{};
  int problemTotal = 0;
  SourceSettings set;
  int category = 0;
};

// Where a page's trial began, to go back there.
struct TrialStart {
  SourceSettings set;
  std::size_t outSize = 0;
  std::vector<DecompileProblem> problems;
  std::array<int, problemKinds> problemCounts{};
  int problemTotal = 0;
};

TrialStart StartTrial(const Decompiler& d) {
  return TrialStart{d.set, d.out.size(), d.problems, d.problemCounts, d.problemTotal};
}

void UndoTrial(Decompiler& d, TrialStart& start) {
  d.set = std::move(start.set);
  d.out.resize(start.outSize);
  d.problems = std::move(start.problems);
  d.problemCounts = start.problemCounts;
  d.problemTotal = start.problemTotal;
}

std::string_view CategoryNameOf(const Decompiler& d, int k) {
  return d.table.names[static_cast<std::size_t>(k)].View();
}

void Line(Decompiler& d, std::string_view text) {
  d.out.append(text);
  d.out.append(crlf);
}

// A problem of a kind: the first of its kind is kept and every one counted; the first few of
// each kind also stand as !REM lines where they occur.
void Problem(Decompiler& d, DecompileProblemKind kind, std::string what) {
  ++d.problemTotal;
  int& count = d.problemCounts[static_cast<std::size_t>(kind)];
  if (++count <= remarksPerKind) Line(d, "!REM hlp2hls: " + what);
  if (count == 1) {
    std::string category = d.category > 0 ? std::string(CategoryNameOf(d, d.category)) : "";
    d.problems.push_back(DecompileProblem{kind, d.set.page, std::move(category), std::move(what)});
  }
}

// "page N: " for the page being written; empty before the first.
std::string PageText(const Decompiler& d) {
  return d.set.page > 0 ? "page " + std::to_string(d.set.page) + ": " : "";
}

uint8_t LookUp(std::string_view name, const void* context) {
  const auto& d = *static_cast<const Decompiler*>(context);
  if (name == "SPECIAL") return format::specialCategory;
  for (int k = 1; k <= d.header.categoryCount; ++k) {
    if (CategoryNameOf(d, k) == name) return static_cast<uint8_t>(k);
  }
  return 0;
}

// A text memory reference for a character, marked as used.
std::string Reference(Decompiler& d, std::size_t escape) {
  d.set.escapeUsed[escape] = true;
  return "!!(" + std::string(escapes[escape].name) + ")";
}

// Plain characters of a line or title as source text: every "!!(" keeps its first "!" through
// a text memory, so that no reference begins there.
std::string PlainText(Decompiler& d, std::string_view text, bool inLine) {
  if (text.find_first_of(std::string_view("\n\x1a", 2)) != std::string_view::npos) {
    Problem(d, DecompileProblemKind::LineEnd,
            PageText(d) + "a line feed or ^Z, which ends a source line");
  }
  std::string source;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inLine && c == '~') {
      source += Reference(d, 0);
    } else if (c == '!' && text.substr(i, 3) == "!!(") {
      source += Reference(d, 1);
    } else {
      source.push_back(c);
    }
  }
  return source;
}

// Text memories that hold the plain text of a line whose escapes would make it longer than a
// source line may be; they are defined just before the line (a definition replaces the one of
// the same name, so every such line uses the names L1, L2, ...).
struct LineChunks {
  std::vector<std::string> texts;    // what each memory holds
  std::vector<std::string> written;  // the same as its definition writes it
};
constexpr std::size_t maxChunks = 48;  // with the escapes, within the 64 memories
constexpr std::size_t maxChunkText = maxTextMemoryEntry - 4;  // "L48=" and the text

std::string ChunkName(std::size_t i) {
  return "L" + std::to_string(i + 1);
}

// Plain text as references to chunk memories. A double quote, which would end a definition,
// stays in the line, as does the first character of a line, since a line that begins with "!"
// is a directive, and the blanks that end it, which may be padding; a tilde in a memory is no
// link mark, nor is a C after it a colour.
std::string ChunkedText(Decompiler& d, std::string_view text, bool lineStart, bool lineEnd,
                        LineChunks& chunks) {
  std::string source;
  std::string_view blanks;
  if (lineEnd) {
    const std::size_t kept = text.find_last_not_of(' ') + 1;
    blanks = text.substr(kept);
    text = text.substr(0, kept);
  }
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '"' || (lineStart && i == 0 && text[0] != '~' && text[0] != '!')) {
      source.push_back(text[i]);
      ++i;
      continue;
    }
    const std::size_t end = std::min({text.find('"', i), text.size(), i + maxChunkText});
    source += "!!(" + ChunkName(chunks.texts.size()) + ")";
    chunks.texts.emplace_back(text.substr(i, end - i));
    chunks.written.push_back(PlainText(d, text.substr(i, end - i), false));
    i = end;
  }
  source += blanks;
  return source;
}

// The bytes of a hidden argument between its "[" and "]" as source text: the encoder copies
// them as they stand, so a link mark is a tilde, a colour mark a tilde and C, and a C after a
// tilde, or a "!!(", goes through a text memory.
std::string HiddenText(Decompiler& d, std::string_view bytes) {
  std::string source;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != '\x01' && bytes[i] != '\x02') continue;
    source += PlainText(d, bytes.substr(start, i - start), false);
    start = i + 1;
    if (i == bytes.size()) break;
    if (bytes[i] == '\x02') {
      source += "~C";
      continue;
    }
    source += "~";
    if (i + 1 < bytes.size() && (bytes[i + 1] == 'C' || bytes[i + 1] == 'c')) {
      source += Reference(d, bytes[i + 1] == 'C' ? 2 : 3);
      ++i;
      start = i + 1;
    }
  }
  return source;
}

// A link to SPECIAL with a code of 246..249, which a hidden argument may follow.
bool IsCommand(int category, int page) {
  return category == format::specialCategory && page >= 246 && page <= 249;
}

// The end of a hidden argument that begins at the "[" at i: its "]", or npos when the bytes
// of the line show none (the encoder's search stops at a tilde from a text memory and at a
// zero byte).
std::size_t HiddenEnd(std::string_view bytes, std::size_t i) {
  if (i >= bytes.size() || bytes[i] != '[') return std::string_view::npos;
  const std::size_t end = bytes.find_first_of(std::string_view("]~\0\r", 4), i + 1);
  return end != std::string_view::npos && bytes[end] == ']' ? end : std::string_view::npos;
}

// One stored line (its bytes after the CR) as source text, the link closed explicitly; its
// plain text through chunk memories when chunks is given. With hidden, a "[" after a command
// link's opening that the bytes close with a "]" is written as a hidden argument; without, as
// text.
std::string LineSource(Decompiler& d, std::string_view bytes, bool hidden,
                       LineChunks* chunks = nullptr) {
  std::string source;
  std::string plain;
  bool afterTilde = false;
  auto flush = [&](bool lineEnd) {
    if (plain.empty()) return;
    std::string text = chunks != nullptr ? ChunkedText(d, plain, source.empty(), lineEnd, *chunks)
                                         : PlainText(d, plain, true);
    if (chunks == nullptr && afterTilde && (text[0] == 'C' || text[0] == 'c')) {
      text.replace(0, 1, Reference(d, text[0] == 'C' ? 2 : 3));
    }
    source += text;
    plain.clear();
    afterTilde = false;
  };
  bool inLink = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<uint8_t>(bytes[i]);
    if (b == 0 && i + 2 < bytes.size()) {
      plain.append(static_cast<uint8_t>(bytes[i + 1]), bytes[i + 2]);
      i += 3;
    } else if (b == 2 && i + 2 < bytes.size()) {
      flush(false);
      const auto colour = static_cast<uint8_t>(bytes[i + 1]);
      const auto mono = static_cast<uint8_t>(bytes[i + 2]);
      source += "~C(" + std::to_string(colour);
      if (mono != colour) source += "," + std::to_string(mono);
      source += ")";
      i += 3;
    } else if (b == 1) {
      // Blanks before the closing mark that ends the line may be the padding of a link left
      // open.
      flush(inLink && i + 1 == bytes.size());
      if (inLink) {
        source += "~";
        afterTilde = true;
        inLink = false;
        ++i;
        continue;
      }
      inLink = true;
      std::size_t j = i + 1;
      const auto category = j < bytes.size() ? static_cast<uint8_t>(bytes[j++]) : 0;
      bool keep = false;
      if (j < bytes.size() && static_cast<uint8_t>(bytes[j]) == 255) {
        keep = true;
        ++j;
      }
      const auto pageByte = j < bytes.size() ? static_cast<uint8_t>(bytes[j++]) : 0;
      std::string name = category == format::specialCategory ? "SPECIAL"
                         : category >= 1 && category <= d.header.categoryCount
                             ? std::string(CategoryNameOf(d, category))
                             : "?";
      source += "~(" + name;
      if (pageByte != 0) source += "," + std::to_string(pageByte);
      if (keep) source += "+";
      source += ")";
      i = j;
      if (const std::size_t end = HiddenEnd(bytes, i);
          hidden && IsCommand(category, pageByte) && end != std::string_view::npos) {
        source += "[" + HiddenText(d, bytes.substr(i + 1, end - i - 1)) + "]";
        i = end + 1;
      }
    } else {
      plain.push_back(static_cast<char>(b));
      ++i;
    }
  }
  flush(true);
  return source;
}

bool Encodes(Decompiler& d, std::string_view source, const Window& window,
             std::string_view stored) {
  if (source.size() > maxLineLength) return false;
  std::string converted, encoded;
  if (Failed(ConvertTextLine(source, d.memories, converted))) return false;
  if (Failed(EncodeTextLine(converted, window, LookUp, &d, encoded))) return false;
  return encoded == stored;
}

void SetWindow(Decompiler& d, const Window& w) {
  format::PageAttributes& a = d.set.attributes;
  if (a.x1 == w.x1 && a.y1 == w.y1 && a.x2 == w.x2 && a.y2 == w.y2) return;
  a.x1 = w.x1;
  a.y1 = w.y1;
  a.x2 = w.x2;
  a.y2 = w.y2;
  const std::string line = "!WINDOW " + std::to_string(w.x1) + " " + std::to_string(w.y1) + " " +
                           std::to_string(w.x2) + " " + std::to_string(w.y2);
  Window read;
  if (!ParseWindowLine(line, read) || read != w) {
    Problem(d, DecompileProblemKind::Window, PageText(d) + "a window of " + line.substr(8));
  }
  Line(d, line);
}

// Writes one stored line (CR first) in a window of at least minHeight rows, reading a "[" after
// a command link as a hidden argument or not (hidden); false, with nothing written, when no
// source line gives the bytes.
bool TryTextLine(Decompiler& d, std::string_view stored, const Window& pageWindow, int minHeight,
                 bool hidden, std::string& full) {
  const std::string_view bytes = stored.substr(1);
  const std::array<bool, escapes.size()> escapesBefore = d.set.escapeUsed;
  full = LineSource(d, bytes, hidden);
  LineChunks chunks;
  if (full.size() > maxLineLength) {
    // Too long with an escape for each character: the plain text goes through memories.
    d.set.escapeUsed = escapesBefore;
    full = LineSource(d, bytes, hidden, &chunks);
    if (chunks.texts.size() > maxChunks) chunks = LineChunks{};
    for (std::size_t i = 0; i < chunks.texts.size(); ++i) {
      d.memories.entries[escapes.size() + i] = TextMemory{ChunkName(i), chunks.texts[i]};
    }
  }
  // A padded line (coloured, or a link left open) may have been written without its padding
  // and closing tilde: the shortest form that gives the same bytes is written, as an author
  // writes it, so that its padding is no text of its own (which could be wider than a window).
  std::vector<std::string> candidates;
  std::size_t unpadded = 1;  // the first candidates, which write no blank that may be padding
  const bool padded =
      bytes.find('\x02') != std::string_view::npos || (!bytes.empty() && bytes.back() == '\x01');
  if (padded) {
    std::string base = full;
    const bool closed = !base.empty() && base.back() == '~';
    if (closed) base.pop_back();
    unpadded = closed ? 2 : 1;
    const std::size_t trimmed = base.find_last_not_of(' ') + 1;  // 0 when all blanks
    for (std::size_t end = trimmed; end <= base.size(); ++end) {
      candidates.push_back(base.substr(0, end));
      if (closed) candidates.push_back(base.substr(0, end) + "~");
    }
  }
  candidates.push_back(full);
  Window window = pageWindow;
  // A stage taller than the page's window was laid out in a taller one.
  if (minHeight > window.y2 - window.y1 - 1) {
    window.y1 = 1;
    window.y2 = 25;
  }
  std::vector<Window> windows{window};
  for (int interior = 78; interior >= 2; --interior) {
    Window other = window;
    other.x1 = 1;
    other.x2 = static_cast<uint8_t>(interior + 2);
    windows.push_back(other);
  }
  // The forms without blanks that may be padding first, in the page's window and then in the
  // others; the longer forms only after them, so that padding the encoder gives comes back as
  // blanks of the text (which may be wider than a later window) only when nothing else gives
  // the bytes.
  const bool directive = !full.empty() && full[0] == '!';  // a text line cannot begin so
  for (const bool longer : {false, true}) {
    for (const Window& w : windows) {
      for (std::size_t c = longer ? unpadded : 0; c < (longer ? candidates.size() : unpadded);
           ++c) {
        const std::string& source = candidates[c];
        if (directive || !Encodes(d, source, w, stored)) continue;
        SetWindow(d, w);
        for (std::size_t i = 0; i < chunks.texts.size(); ++i) {
          Line(d, "!!" + ChunkName(i) + "=\"" + chunks.written[i] + "\"");
        }
        Line(d, source);
        return true;
      }
    }
  }
  d.set.escapeUsed = escapesBefore;
  return false;
}

// Writes one stored line (CR first) in a window of at least minHeight rows: a "[" after a command
// link is read first as the start of a hidden argument, then as text.
void WriteTextLine(Decompiler& d, std::string_view stored, const Window& pageWindow,
                   int minHeight) {
  std::string full;
  for (const bool hidden : {true, false}) {
    if (TryTextLine(d, stored, pageWindow, minHeight, hidden, full)) return;
  }
  Problem(d, DecompileProblemKind::TextLine, PageText(d) + "a text line no source line gives");
  if (full.empty() || full[0] != '!') Line(d, full);
}

// "!DELAY" for the delay parameter x, unless it is in force.
void SetDelay(Decompiler& d, uint8_t x) {
  if (x == d.set.delay) return;
  for (uint32_t n : {uint32_t{x} * x, uint32_t{60000}}) {
    if (x >= 2 && n <= 60000 && DelayParameter(n) == x) {
      Line(d, "!DELAY " + std::to_string(n));
      d.set.delay = x;
      return;
    }
  }
  Problem(d, DecompileProblemKind::Delay,
          PageText(d) + "a stage delay of " + std::to_string(x) + " (" +
              (x == 0 ? "none, after a delay" : "below 2") + ")");
}

void SetAttributes(Decompiler& d, const format::PageAttributes& a) {
  SetWindow(d, Window{a.x1, a.y1, a.x2, a.y2});
  const std::array<uint8_t, 8> want = {
      a.frameColour,     a.textColour,     a.linkColour,     a.currentLinkColour,
      a.monoFrameColour, a.monoTextColour, a.monoLinkColour, a.monoCurrentLinkColour};
  format::PageAttributes& c = d.set.attributes;
  std::array<uint8_t*, 8> have = {&c.frameColour,       &c.textColour,           &c.linkColour,
                                  &c.currentLinkColour, &c.monoFrameColour,      &c.monoTextColour,
                                  &c.monoLinkColour,    &c.monoCurrentLinkColour};
  std::string colours;
  bool change = false;
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] == 0 && *have[i] != 0) {
      Problem(d, DecompileProblemKind::ColourZero,
              PageText(d) + "a colour of 0 (kept from the page before)");
    }
    change = change || want[i] != *have[i];
    colours += " " + std::to_string(want[i]);
  }
  if (change) {
    Line(d, "!COLORS" + colours);
    for (std::size_t i = 0; i < want.size(); ++i) {
      if (want[i] != 0) *have[i] = want[i];
    }
  }
  if (a.borderStyle != c.borderStyle) {
    Line(d, "!BORDER " + std::to_string(a.borderStyle));
    c.borderStyle = a.borderStyle;
  }
}

// The title part of a !CATEGORY or !PAGE line for an effect byte and title text.
std::string TitlePart(Decompiler& d, std::string_view title) {
  const auto effect = static_cast<uint8_t>(title[0]);
  const std::string_view text = title.substr(1);
  std::string part;
  if (text.find('"') != std::string_view::npos) {
    Problem(d, DecompileProblemKind::TitleQuote, PageText(d) + "a double quote in the title");
  }
  if (!text.empty()) part += " \"" + PlainText(d, text, false) + "\"";
  if (effect > 26) {
    Problem(d, DecompileProblemKind::Effect,
            PageText(d) + "reveal effect " + std::to_string(effect));
  } else if (effect != 0) {
    part += " DISPLAY=";
    part.push_back(static_cast<char>('A' + effect - 1));
  }
  return part;
}

// Where the title of a record may end: at its first CR, or where a StageEnd (0, 0, X) of a
// stage without a line begins before that CR, within the 80 bytes a title may take; the
// earliest first. (A title may hold zero bytes of its own, and a StageEnd's delay may be 13, so
// more than one reading can be right.)
std::vector<std::size_t> TitleEnds(std::string_view text) {
  const std::size_t limit = std::min<std::size_t>(text.size(), format::maxTitle);
  std::vector<std::size_t> ends;
  std::size_t i = 1;  // byte 0 is the effect
  for (; i < limit && text[i] != '\r'; ++i) {
    if (text[i] == '\0' && i + 2 < text.size() && text[i + 1] == '\0') ends.push_back(i);
  }
  ends.push_back(i < limit ? i : std::min(text.find('\r', 1), text.size()));
  return ends;
}

// The end of the stored line that begins at i (a CR): the next CR or StageEnd outside the
// arguments of a mark and a hidden argument.
std::size_t LineEnd(std::string_view body, std::size_t i) {
  bool inLink = false;
  std::size_t j = i + 1;
  while (j < body.size()) {
    const auto b = static_cast<uint8_t>(body[j]);
    if (b == 13) break;
    if (b == 2) {
      j += 3;
    } else if (b == 1) {
      inLink = !inLink;
      if (!inLink) {
        ++j;
        continue;
      }
      const auto category = j + 1 < body.size() ? static_cast<uint8_t>(body[j + 1]) : 0;
      j += 2;
      if (j < body.size() && static_cast<uint8_t>(body[j]) == 255) ++j;
      const auto page = j < body.size() ? static_cast<uint8_t>(body[j]) : 0;
      ++j;
      if (const std::size_t end = HiddenEnd(body, j);
          IsCommand(category, page) && end != std::string_view::npos) {
        j = end + 1;
      }
    } else if (b == 0) {
      if (j + 1 < body.size() && body[j + 1] == '\0') break;
      j += 3;
    } else {
      ++j;
    }
  }
  return std::min(j, body.size());
}

// Writes the directive line that begins page p: its !CATEGORY line, or a !PAGE line with the
// title where it changes.
void WritePageStart(Decompiler& d, int p, std::string_view title, bool firstOfCategory) {
  const int number = p - d.table.firstPage[static_cast<std::size_t>(d.category)] + 1;
  if (d.set.pageDue && !firstOfCategory) {
    // The page a full stage left due begins with the next text, under the title in force.
    d.set.pageDue = false;
    if (title != d.set.title) {
      Problem(d, DecompileProblemKind::AfterFullStage,
              PageText(d) + "a page after a full stage under !AUTOPAGE");
    }
  } else if (firstOfCategory) {
    // A !CATEGORY line begins its own page, also after a full stage left one due.
    d.set.pageDue = false;
    Line(d, "!CATEGORY=" + std::string(CategoryNameOf(d, d.category)) + TitlePart(d, title));
    d.set.title = std::string(title);
  } else if (title == d.set.title) {
    Line(d, "!PAGE " + std::to_string(number));
    d.set.autoPage = false;
  } else if (title.size() > 1) {
    Line(d, "!PAGE " + std::to_string(number) + TitlePart(d, title));
    d.set.title = std::string(title);
    d.set.autoPage = false;
  } else {
    Problem(d, DecompileProblemKind::EmptyTitle,
            PageText(d) + "an empty title after a page with a title");
    Line(d, "!PAGE " + std::to_string(number));
    d.set.autoPage = false;
  }
}

// Writes the text lines and stage ends of a page body in the page's window.
void WritePageBody(Decompiler& d, std::string_view body, const format::PageAttributes& attributes) {
  const Window pageWindow{attributes.x1, attributes.y1, attributes.x2, attributes.y2};
  int stageLines = 0;
  std::size_t i = 0;
  bool ended = false;
  bool autoEnded = false;
  while (i < body.size()) {
    if (body[i] == '\r') {
      const std::size_t end = LineEnd(body, i);
      ++stageLines;
      // The line before the page's own end may end the page itself under !AUTOPAGE: only so
      // does a stage hold more lines than a window, after !AUTOPAGE turned on in a full stage.
      const bool last = end + 3 == body.size() && body[end] == '\0';
      const int height = pageWindow.y2 - pageWindow.y1 - 1;
      if (last && !d.set.autoPage && stageLines > format::maxInteriorRows) {
        SetWindow(d, pageWindow);
        SetDelay(d, static_cast<uint8_t>(body[end + 2]));
        Line(d, "!AUTOPAGE");
        d.set.autoPage = true;
      }
      // The rows the line's window needs: as many as the stage has lines, and under !AUTOPAGE
      // one more while the page goes on (the page's window may have become lower only at its
      // last line, which then ended the page).
      int minHeight = stageLines;
      if (d.set.autoPage && stageLines >= height) {
        if (last) {
          SetDelay(d, static_cast<uint8_t>(body[end + 2]));
          autoEnded = true;
          minHeight = 0;
        } else if (stageLines >= format::maxInteriorRows) {
          Problem(d, DecompileProblemKind::TallStage,
                  PageText(d) + "a stage of more lines than !AUTOPAGE keeps");
        } else {
          minHeight = stageLines + 1;
        }
      } else if (stageLines > format::maxInteriorRows) {
        Problem(d, DecompileProblemKind::TallStage,
                PageText(d) + "a stage of more lines than a window holds");
      }
      WriteTextLine(d, body.substr(i, end - i), pageWindow, minHeight);
      i = end;
      continue;
    }
    if (body[i] == '\0' && i + 2 < body.size() && body[i + 1] == '\0') {
      const auto x = static_cast<uint8_t>(body[i + 2]);
      if (i + 3 == body.size()) {
        // The page's own end: written by the next page start, with what is in force then, or
        // already by a full stage under !AUTOPAGE.
        if (autoEnded) {
          d.set.pageDue = true;
        } else {
          SetWindow(d, pageWindow);
          SetDelay(d, x);
        }
        ended = true;
      } else {
        SetDelay(d, x);
        Line(d, "!OVERLAY");
        stageLines = 0;
      }
      i += 3;
      continue;
    }
    Problem(d, DecompileProblemKind::OutsideLine, PageText(d) + "bytes outside a text line");
    break;
  }
  if (!ended)
    Problem(d, DecompileProblemKind::NoStageEnd,
            PageText(d) + "a body that does not end its stage");
}

void WritePageAs(Decompiler& d, int p, std::string_view record, bool firstOfCategory,
                 std::size_t titleEnd) {
  d.set.page = p;
  const std::string_view text = record.substr(0, record.size() - format::attributesSize);
  const auto* attributeBytes =
      reinterpret_cast<const uint8_t*>(record.data() + record.size() - format::attributesSize);
  const format::PageAttributes attributes = format::DecodePageAttributes(attributeBytes);
  if (text.empty()) {
    Problem(d, DecompileProblemKind::NoTitle, PageText(d) + "a record without its title");
    return;
  }
  const std::string_view title = text.substr(0, titleEnd);
  WritePageStart(d, p, title, firstOfCategory);
  SetAttributes(d, attributes);
  WritePageBody(d, text.substr(titleEnd), attributes);
}

// Writes a page with the first reading of its title that the source language can express.
// A reading that fails is undone by going back to what was written before it, so a trial costs
// what the page costs.
void WritePage(Decompiler& d, int p, std::string_view record, bool firstOfCategory) {
  const std::string_view text = record.substr(0, record.size() - format::attributesSize);
  const std::vector<std::size_t> ends =
      text.empty() ? std::vector<std::size_t>{0} : TitleEnds(text);
  for (std::size_t end : ends) {
    TrialStart start = StartTrial(d);
    WritePageAs(d, p, record, firstOfCategory, end);
    const bool clean = d.problemTotal == start.problemTotal;
    if (clean) return;
    if (end == ends.back()) {
      if (ends.size() > 1) {
        UndoTrial(d, start);
        WritePageAs(d, p, record, firstOfCategory, ends.front());
      }
      return;
    }
    UndoTrial(d, start);
  }
}

// Page p's record, through the format's one bounds check of a page record. False when it does
// not lie inside the file.
bool RecordOf(const Decompiler& d, int p, std::string_view& record) {
  const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(d.file.data()),
                                      d.file.size());
  std::span<const uint8_t> bytes;
  format::PageRecord parts;
  if (format::ReadPageRecord(file, d.header, p, bytes, parts) != format::RecordCheck::Ok) {
    return false;
  }
  record = std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

// The parts of the file outside the page records, against what a compile writes there: the
// first record at 34, the reserved block's copies of the page index offset and its colours,
// the category table's names and padding, and the page index at the file's end.
void CheckLayout(Decompiler& d) {
  const format::HelpFileHeader& h = d.header;
  const auto* data = reinterpret_cast<const uint8_t*>(d.file.data());
  const uint64_t size = d.file.size();
  auto problem = [&](std::string what) {
    Problem(d, DecompileProblemKind::Layout, std::move(what) + " other than a compile writes it");
  };
  if (size < format::firstRecordOffset ||
      format::GetU32(data + format::PageIndexEntryOffset(h.pageIndexOffset, 1)) !=
          format::firstRecordOffset) {
    problem("the start of the first page");
    return;
  }
  const format::ReservedBlock reserved = format::DecodeReservedBlock(data + format::reservedOffset);
  const format::PageAttributes& a = reserved.startAttributes;
  const bool coloured = a.textColour != 0 && a.linkColour != 0 && a.currentLinkColour != 0 &&
                        a.monoFrameColour != 0 && a.monoTextColour != 0 && a.monoLinkColour != 0 &&
                        a.monoCurrentLinkColour != 0;
  if (reserved.pageIndexCopies[0] != h.pageIndexOffset ||
      reserved.pageIndexCopies[1] != h.pageIndexOffset || !coloured) {
    problem("the reserved block");
  }
  const uint64_t tableSize = format::CategoryTableSize(h.categoryCount, h.categoryCount);
  if (uint64_t{h.pageIndexOffset} != h.categoryTableOffset + tableSize ||
      size != h.pageIndexOffset + uint64_t{format::pageIndexEntrySize} * h.pageCount) {
    problem("the place of the page index");
  }
  const uint8_t* names = data + h.categoryTableOffset + 2 * uint32_t{h.categoryCount};
  for (int k = 0; k < h.categoryCount; ++k) {
    const uint8_t* record = names + format::categoryNameRecordSize * static_cast<uint32_t>(k);
    bool padded = record[0] <= format::maxCategoryName;
    for (uint32_t i = 1u + record[0]; padded && i < format::categoryNameRecordSize; ++i) {
      padded = record[i] == 0;
    }
    if (!padded) {
      problem("the name record of category " + std::to_string(k + 1));
      break;
    }
  }
}

}  // namespace

DecompileResult DecompileHelpFile(std::string_view bytes) {
  DecompileResult result;
  Decompiler d;
  d.file = bytes;
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto size = static_cast<uint32_t>(std::min<std::size_t>(bytes.size(), UINT32_MAX));
  if (format::DecodeHelpFileHeader(data, size, d.header) != format::HeaderCheck::Ok ||
      format::CheckHelpFileHeader(d.header, size) != format::HeaderCheck::Ok) {
    result.error = "not a help file";
    return result;
  }
  const format::HelpFileHeader& h = d.header;
  format::DecodeCategoryTable(data + h.categoryTableOffset, h.categoryCount, d.table.firstPage,
                              d.table.names);
  result.helpFile = true;
  for (std::size_t e = 0; e < escapes.size(); ++e) {
    d.memories.entries[e] = TextMemory{std::string(escapes[e].name), std::string(escapes[e].text)};
  }

  CheckLayout(d);

  // Before the first category: the window and the colours that the file's header and
  // reserved block hold from the first page start.
  SetWindow(d, Window{h.x1, h.y1, h.x2, h.y2});
  if (bytes.size() >= format::firstRecordOffset) {
    // A 0 there is no colour a source gives (a layout problem): the colour in force stands
    // for it.
    const format::PageAttributes& have = d.set.attributes;
    const format::PageAttributes start =
        format::DecodeReservedBlock(data + format::reservedOffset).startAttributes;
    auto colour = [](uint8_t stored, uint8_t inForce) { return stored != 0 ? stored : inForce; };
    format::PageAttributes first = have;
    first.textColour = colour(start.textColour, have.textColour);
    first.linkColour = colour(start.linkColour, have.linkColour);
    first.currentLinkColour = colour(start.currentLinkColour, have.currentLinkColour);
    first.monoFrameColour = colour(start.monoFrameColour, have.monoFrameColour);
    first.monoTextColour = colour(start.monoTextColour, have.monoTextColour);
    first.monoLinkColour = colour(start.monoLinkColour, have.monoLinkColour);
    first.monoCurrentLinkColour = colour(start.monoCurrentLinkColour, have.monoCurrentLinkColour);
    first.borderStyle = start.borderStyle;
    SetAttributes(d, first);
  }

  // Each page is written once, in file order, under the first category that holds it.
  int next = 1;
  for (int k = 1; k <= h.categoryCount; ++k) {
    d.category = k;
    const std::string_view name = CategoryNameOf(d, k);
    const int firstPage = d.table.firstPage[static_cast<std::size_t>(k)];
    const int lastPage = std::min<int>(
        format::LastPageOfCategory(d.table.firstPage, h.categoryCount, h.pageCount, k),
        h.pageCount);
    bool validName = !name.empty() && name != "SPECIAL" && LookUp(name, &d) == k;
    for (char c : name) validName = validName && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'));
    if (!validName) {
      Problem(d, DecompileProblemKind::CategoryName,
              "category " + std::to_string(k) + ": a name no !CATEGORY line gives");
    }
    if (firstPage != next || lastPage < firstPage) {
      d.set.page = 0;
      Problem(d, DecompileProblemKind::PageOrder,
              "category " + std::string(name) + ": pages out of order or none");
    }
    for (int p = std::max(firstPage, next); p <= lastPage; ++p) {
      std::string_view record;
      if (!RecordOf(d, p, record)) {
        d.set.page = p;
        Problem(d, DecompileProblemKind::RecordOutside, PageText(d) + "a record outside the file");
        continue;
      }
      WritePage(d, p, record, p == firstPage);
    }
    next = std::max(next, lastPage + 1);
  }

  // The memories the lines use, then a comment that keeps a file with characters above 127
  // from reading as UTF-8 (its three bytes are no UTF-8).
  std::string head;
  if (std::any_of(d.out.begin(), d.out.end(),
                  [](char c) { return static_cast<uint8_t>(c) >= 128; })) {
    head += cp437Comment;
    head += crlf;
  }
  for (std::size_t e = 0; e < escapes.size(); ++e) {
    if (!d.set.escapeUsed[e]) continue;
    head += "!!" + std::string(escapes[e].name) + "=\"" + std::string(escapes[e].text) + "\"";
    head += crlf;
  }
  result.source = head + d.out;
  result.problems = std::move(d.problems);
  for (DecompileProblem& p : result.problems) {
    p.count = d.problemCounts[static_cast<std::size_t>(p.kind)];
  }
  return result;
}

std::string Utf8Source(std::string_view source) {
  if (source.starts_with(cp437Comment) && source.substr(cp437Comment.size()).starts_with(crlf)) {
    source.remove_prefix(cp437Comment.size() + crlf.size());
  }
  std::string out;
  out.reserve(source.size() + source.size() / 4);
  while (!source.empty()) {
    const std::size_t end = source.find(crlf);
    out += platform::Utf8FromCp437Text(source.substr(0, end));
    out.push_back('\n');
    source.remove_prefix(end == std::string_view::npos ? source.size() : end + crlf.size());
  }
  return out;
}

bool CompilesBack(std::string_view source, std::string_view bytes) {
  SourceInMemory provider;
  provider.text = source;
  CompileRequest request;
  request.mainSource = "decompiled.hls";
  request.sources = &provider;
  request.output = OutputKind::Memory;
  request.warningsOn.fill(false);
  const CompileResult result = Compile(request);
  return result.ok && result.bytes == bytes;
}

}  // namespace compiler
