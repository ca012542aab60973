// Printing help pages onto the first parallel printer (the platform's LPT1 stream): the F2
// menu, whole-file, category and page scopes, links set off by the printer codes, several help
// pages packed onto one sheet, and an interruption from the keyboard.
// The operations work on the engine's state: the shown page is Engine().currentPage and its
// category Engine().navigation.currentCategory; the key loop calls them from its keys.
#pragma once

#include <cstdint>
#include <string>

namespace viewer {

// The print module's state; linesPerPage and the link codes live in the engine.
struct PrintState {
  int sheetLineCount = 0;         // lines already printed on the current sheet
  bool abort = false;             // the reader ended printing with Esc
  bool printerFailed = false;     // a write to the printer failed after printing began
  std::string pending;            // bytes not yet sent: they go in blocks, a few writes a page
  bool plainText = false;         // this print job writes UTF-8 text (CORVIL_PRINTER_FORMAT=text)
  bool notReadyReported = false;  // the line on standard error has been written this run
};

PrintState& Printing();
// Back to the start values (tests).
void ResetPrinting();

// F2 in the viewer: " Print:  All, Categ, Page, L66 : " on the first row of the page window
// (the current text window). A, C or P prints that scope; L edits linesPerPage and asks again;
// any other key ends the menu. The caller draws the page again afterwards.
void PrintMenu();

// Prints scope 'A' (all pages), 'C' (pageFirst .. pageLast) or 'P' (the current page) with its
// progress on the first row of the page window. With CORVIL_PRINTER_FORMAT=text the printer
// gets UTF-8 glyphs with LF line ends and no link codes instead of the printer byte stream.
// When the printer cannot be opened, or its first line end fails, " Printer not ready. <ESC> "
// waits for Esc and nothing is printed; a write that fails later stops printing with the same
// message; the first time in a run, one line on standard error names CORVIL_PRINTER. Fetches
// the current page again at the end.
void PrintPages(char scope);

// Prints the first stage of page (fetching it) and pads it to the window's interior height;
// first and last are the range being printed, for the progress message. A key pressed while it
// prints asks " Interrupt. <Esc> to Abort "; Esc sets Printing().abort. A page that cannot be
// read is skipped (readError is set by the fetch).
void PrintPage(uint16_t page, uint16_t first, uint16_t last);

}  // namespace viewer
