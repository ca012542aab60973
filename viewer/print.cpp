// Printing help pages onto the LPT1 stream: the F2 menu, the three scopes, one page's first
// stage with the link codes, padding to the window height and the sheet feed.
#include "viewer/print.h"

#include <string>

#include "console/input.h"
#include "console/screen.h"
#include "platform/codepage.h"
#include "platform/key_codes.h"
#include "platform/platform.h"
#include "viewer/help_format.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

PrintState state;

constexpr std::size_t flushThreshold = 4096;  // bytes held before they go to the printer

// CORVIL_PRINTER_FORMAT=text: UTF-8 glyphs, LF line ends and no link codes, for a file or a
// command that wants plain text; anything else keeps the printer's byte stream.
bool PlainTextFormat() {
  return platform::GetEnvironment("CORVIL_PRINTER_FORMAT") == "text";
}

std::string_view LineEnd() {
  return state.plainText ? "\n" : "\r\n";
}

// One character of a page as it goes to the printer.
void SendCharacter(uint8_t character) {
  if (state.plainText) {
    platform::AppendGlyphUtf8(character, state.pending);
  } else {
    state.pending.push_back(static_cast<char>(character));
  }
}

// Sends the pending bytes; a failed write marks the printer as failed and ends printing.
void FlushPrinter() {
  if (state.pending.empty()) return;
  if (!state.printerFailed && platform::PrintBytes(state.pending) != platform::DosError::Ok) {
    state.printerFailed = true;
    state.abort = true;
  }
  state.pending.clear();
}

void Send(std::string_view bytes) {
  state.pending += bytes;
  if (state.pending.size() >= flushThreshold) FlushPrinter();
}

std::string Decimal(long value) {
  return std::to_string(value);
}

uint8_t UpperKey(uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<uint8_t>(key - 'a' + 'A') : key;
}

// Row 1 of the page window shows the message and waits until the reader presses Esc. The
// first time in a run, a line on standard error (shown once the screen is given back) tells how
// to reach a printer.
void ShowNotReady() {
  if (!state.notReadyReported) {
    state.notReadyReported = true;
    if (platform::GetEnvironment("CORVIL_PRINTER").empty()) {
      platform::WriteStandardError(
          "Printer not ready: no lpr command was found; set CORVIL_PRINTER to a file to append "
          "to, or to |command to pipe into.\n");
    } else {
      platform::WriteStandardError(
          "Printer not ready: the file or command that CORVIL_PRINTER names cannot be written "
          "to.\n");
    }
  }
  console::WriteText("\r Printer not ready. <ESC> ");
  console::ClrEol();
  while (platform::ReadKey().character != platform::keyEsc) {
  }
}

// Fetches page for printing without letting a failure move the prompt row: the message box of a
// failed fetch leaves the text window inside the box, so the window and attribute come back.
// True when the page was read.
bool FetchForPrint(uint16_t page) {
  ViewerEngine& e = Engine();
  console::ScreenState screen = console::CurrentScreenState();
  bool earlierError = e.readError;
  e.readError = false;
  uint32_t length = 0;
  FetchPage(page, length);
  bool failed = e.readError;
  e.readError = earlierError || failed;
  if (failed) console::ApplyScreenState(screen);
  return !failed;
}

// A key while printing: the interrupt question; true when the reader chose to abort.
bool AskInterrupt(uint16_t first, uint16_t last) {
  (void)platform::ReadKey();
  console::WriteText("\r Interrupt. <Esc> to Abort ");
  console::ClrEol();
  if (platform::ReadKey().character == platform::keyEsc) return true;
  console::WriteText("\r Printing " + Decimal(long{last} - long{first} + 1) + " pages");
  console::ClrEol();
  return false;
}

}  // namespace

PrintState& Printing() {
  return state;
}

void ResetPrinting() {
  state = PrintState{};
}

void PrintMenu() {
  ViewerEngine& e = Engine();
  for (;;) {
    console::GotoXY(1, 1);
    console::TextAttr(e.currentLinkColour);
    console::WriteText(" Print:  All, Categ, Page, L" + Decimal(e.linesPerPage) + " : ");
    console::ClrEol();
    uint8_t key = UpperKey(platform::ReadKey().character);
    if (key == 'L') {
      console::WriteText("\r Lines per page = ");
      console::ClrEol();
      uint16_t number = static_cast<uint16_t>(e.linesPerPage);
      if (console::EditNumber(number, 18)) e.linesPerPage = number & 0xFF;
      continue;
    }
    if (key == 'A' || key == 'C' || key == 'P') PrintPages(static_cast<char>(key));
    return;
  }
}

void PrintPages(char scope) {
  ViewerEngine& e = Engine();
  console::GotoXY(2, 1);
  console::TextAttr(e.currentLinkColour);
  state.abort = false;
  state.printerFailed = false;
  state.pending.clear();
  state.plainText = PlainTextFormat();

  bool ready = platform::OpenPrinter() == platform::DosError::Ok;
  if (ready) {
    Send(LineEnd());
    FlushPrinter();
    ready = !state.printerFailed;
  }
  if (!ready) {
    platform::ClosePrinter();
    ShowNotReady();
    return;
  }

  uint16_t first = e.currentPage, last = e.currentPage;
  if (scope == 'A') {
    first = 1;
    last = e.pageCount;
  } else if (scope == 'C') {
    first = e.pageFirst;
    last = e.pageLast;
  }
  console::WriteText("\r ");
  console::WriteText(std::string(1, scope));
  console::WriteText(" : Printing " + Decimal(long{last} - long{first} + 1) + " pages");
  console::ClrEol();

  state.sheetLineCount = 0;
  for (uint32_t p = first; p <= last && !state.abort; ++p) {
    console::GotoXY(27, 1);
    console::WriteText(Decimal(long{p} - long{first} + 1));
    PrintPage(static_cast<uint16_t>(p), first, last);
    if (state.printerFailed) break;
    // The sheet is fed when the rest of it cannot take a page of this window's height.
    int needed = int{e.y2} - int{e.y1} + 3;
    if (e.linesPerPage - state.sheetLineCount < needed) {
      while (state.sheetLineCount < e.linesPerPage) {
        Send(LineEnd());
        ++state.sheetLineCount;
      }
      state.sheetLineCount = 0;
    }
  }
  FlushPrinter();
  platform::ClosePrinter();
  if (state.printerFailed) ShowNotReady();

  uint32_t length = 0;
  FetchPage(e.currentPage, length);
}

void PrintPage(uint16_t page, uint16_t first, uint16_t last) {
  ViewerEngine& e = Engine();
  if (!FetchForPrint(page)) return;

  uint32_t bodyLength = e.bodyLength < e.pageBuffer.size()
                            ? e.bodyLength
                            : static_cast<uint32_t>(e.pageBuffer.size());
  BodyWalk walk = StartBodyWalk(std::span<const uint8_t>(e.pageBuffer.data(), bodyLength));
  BodyEvent event;
  int lines = 0;
  bool stageEnded = false;
  while (!stageEnded && NextBodyEvent(walk, event)) {
    if (platform::KeyWaiting() && AskInterrupt(first, last)) {
      state.abort = true;
      FlushPrinter();
      return;
    }
    switch (event.kind) {
      case BodyEventKind::Character:
        SendCharacter(event.character);
        break;
      case BodyEventKind::LineBreak:
        Send(LineEnd());
        ++lines;
        break;
      case BodyEventKind::Colour:
        break;
      case BodyEventKind::LinkOpen:
        if (!state.plainText) Send(e.linkOnCode);
        break;
      case BodyEventKind::LinkClose:
        if (!state.plainText) Send(e.linkOffCode);
        break;
      case BodyEventKind::Repeat:
        for (int i = 0; i < event.count; ++i) SendCharacter(event.character);
        break;
      case BodyEventKind::StageEnd:
        stageEnded = true;  // only the first stage goes on paper
        break;
    }
    if (state.pending.size() >= flushThreshold) FlushPrinter();
    if (state.printerFailed) return;
  }
  int height = int{e.y2} - int{e.y1} - 1;
  while (lines < height) {
    Send(LineEnd());
    ++lines;
  }
  FlushPrinter();
  state.sheetLineCount += lines;
}

}  // namespace viewer
