// Inside the editor component: the state record shared by its source files (buffer, screen,
// commands, search and block files, files). Only the editor's own files include this.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/editor.h"

namespace editor {

constexpr int lineColumns = 250;    // LineBuffer positions, columns 1 to 250
constexpr int maxLineWidth = 248;   // a line keeps at most this many positions of characters
constexpr int splitColumn = 243;    // an over-long line is broken before this column
constexpr uint16_t warnFree = 500;  // fewer free bytes than this give a warning
// The text area: capacity bytes of text, the CR and the LF sentinel an edit run appends.
constexpr uint32_t textAreaBytes = textCapacity + 2u;
constexpr uint32_t workAreaBytes = workBlockBytes - textAreaBytes;

// Text positions kept correct across every insertion and deletion (indices of
// EditorState::pos). The four that name lines (posFirstShown, posLineStart, posPrevious0,
// posPrevious1) always stay at line starts.
enum Pos : int {
  posBlockBegin = 0,  // first byte of the block
  posBlockEnd,        // byte after the block
  posMarker0,         // markers 0 to 3 (^K 0 sets, ^Q 0 goes to)
  posMarker1,
  posMarker2,
  posMarker3,
  posFirstShown,  // start of the line on the window's first text row
  posLineStart,   // start of the current line
  posPrevious0,   // start of the current line when the last command began
  posPrevious1,   // the same for the command before it: ^Q ^P goes there
  posRangeBegin,  // the range a search looks in: the text, or the block with option L
  posRangeEnd,
  posSearchStart,  // the last match (or where the search started): the cursor goes there
  posCount
};

// A prompt buffer that offers its previous answer again.
struct PromptBuffer {
  uint8_t maxLength = 0;           // characters the answer may have (at most 64)
  uint8_t length = 0;              // characters of the answer
  std::array<uint8_t, 65> text{};  // zero-terminated answer
};

// The options of a find or replace, one letter each as typed at the Options prompt.
struct SearchFlags {
  bool wholeWords = false;  // W: a match is a whole word
  bool ignoreCase = false;  // U: letters match either case
  bool noAsk = false;       // N: replace without asking
  bool global = false;      // G: the whole text from its start (backwards: from its end)
  bool backwards = false;   // B: towards the start of the text
  bool inBlock = false;     // L: only inside the block (overrides G)
  bool soundAlike = false;  // S: letters that sound alike match (see CharClass)
  bool replace = false;     // the command is find and replace (^Q ^A), not find
  uint32_t count = 1;       // the number typed among the options: the match to stop at, 1 and up
};

struct EditorState {
  EditorControl* control = nullptr;  // the record of the run in progress (or the last set up)
  int tableIndex = 2;         // attribute table chosen by the video mode: 0 mono, 1 b/w, 2 colour
  bool snow = false;          // wait for the display's retrace before each video write
  bool firstPoll = true;      // the next keyboard poll reports the lock flags as changed
  uint8_t lastLockFlags = 0;  // BIOS shift flags & 0x70 at the last poll

  // Gap buffer over control->textStart: logical bytes [0, gapStart) then [gapStart, logical end)
  // stored after the gap. Outside an edit run the gap sits at the end.
  uint32_t gapStart = 0;               // logical offset where the gap begins
  uint32_t gapLength = textAreaBytes;  // bytes of the gap
  bool inRun = false;  // an edit run is in progress: the text has the appended CR and LF sentinel

  std::array<uint16_t, posCount> pos{};  // text offsets, indexed by Pos
  // Text offsets, in order, of CR bytes typed into lines (and stored with them) that stand
  // before an LF: text of their line, not a CR LF line end, until the text is loaded again.
  // They move with every insertion and deletion as the positions do.
  std::vector<uint16_t> literalCrs;
  std::array<uint16_t, 2> previousColumn{1, 1};  // cursor columns of posPrevious0 and posPrevious1

  // The current line.
  std::array<uint8_t, lineColumns + 2> line{};  // positions 1..250 (0 and 251 unused)
  std::array<bool, lineColumns + 2> cover{};    // position covered by a tab
  // line and cover as they were before the edit in progress, restored when it does not fit.
  std::array<uint8_t, lineColumns + 2> savedLine{};
  std::array<bool, lineColumns + 2> savedCover{};
  bool lineLoaded = false;    // line holds the line at posLineStart and may differ from the text
  uint16_t storedLength = 0;  // bytes of the line in the text, before its line end
  int column = 1;             // cursor column 1..250
  int blockBeginColumn = 0;   // block ends inside the line as columns (0: not inside)
  int blockEndColumn = 0;

  // Window and screen.
  // Window and screen. Window row 0 is the status row, rows 1 to height-1 show text (the last
  // one is drawn but the cursor stays above it).
  int left = 0, top = 0;            // 0-based screen column and row of the window's corner
  int width = 80, height = 24;      // the window's size in cells, at least 2 by 3
  int hOffset = 0;                  // columns scrolled off at the left
  int cursorRow = 1;                // window row of the current line (1..height-2)
  uint32_t lineNumber = 1;          // 1-based number of the current line, when lineNumberKnown
  bool lineNumberKnown = false;     // false after an edit that may have moved lines: counted again
  std::array<bool, 26> rowDirty{};  // window rows to draw again, by window row
  std::array<uint8_t, 160> rowImage{};  // one screen row being built: character, attribute
  bool statusDirty = true;              // whole status row
  int shownColumn = -1;                 // what the status row shows (-1, 0: nothing yet)
  uint32_t shownLine = 0;
  bool waitAfterWarning = false;      // a warning stands on the status row until a key comes
  std::array<uint8_t, 4> sequence{};  // unfinished key sequence shown on the status row
  int sequenceLength = 0;             // keys of it, 1 to 3
  bool sequenceShown = false;         // it is on the status row, which must be drawn again

  // Keys.
  uint32_t pendingHead = 0;     // next byte of control->pendingKeys to take
  uint32_t pendingLength = 0;   // bytes queued there
  bool heldScan = false;        // the scan code of an extended key still to come
  uint8_t heldScanCode = 0;     // that scan code (its 0 byte has been read)
  bool waitedForInput = false;  // the idle wait before the next key is done (a paste check)

  // The run's fate: a message or ^U abandons the command; an exit key ends the run.
  bool abandon = false;  // the command in progress stops at its next check
  bool endRun = false;   // the command loop ends after this command
  int exitCode = -1;     // what EditText returns: the exit-key entry, or -1 for ^K ^D

  // What the window showed when the last edit run ended, so that the next run redraws only
  // what changed since (the host may have drawn over it, or changed the text or the colours).
  // The fields copy the state and control fields of the same names at the end of that run.
  struct ShownWindow {
    bool valid = false;  // false until a run ended, and after the text was replaced from outside
    int left = 0, top = 0, width = 0, height = 0, hOffset = 0;
    uint16_t firstShown = 0, lineStart = 0, textLength = 0, blockBegin = 0, blockEnd = 0;
    uint16_t stateFlags = 0;
    uint32_t lineNumber = 0;              // 0 when it was not known
    std::array<uint8_t, 4> attributes{};  // the chosen attribute table
    std::string fileName;
    std::string cells;  // the window's cells, row after row
    std::string text;   // the text bytes of the shown lines
  } shown;

  // Find, replace and block files.
  PromptBuffer findText{30};      // the Find prompt's answer
  PromptBuffer replaceText{30};   // the Replace with prompt's answer
  PromptBuffer options{10};       // the Options prompt's answer (letters and a count)
  PromptBuffer blockFile{64};     // the last block file name, for ^K ^R and ^K ^W
  SearchFlags flags;              // the options of the last find, which ^L repeats
  uint32_t lastScreenUpdate = 0;  // platform::Milliseconds() at a replace's last redraw
};

EditorState& State();
// The control record of the run in progress: State().control, which an edit run always has.
EditorControl& Control();

// ---- buffer.cpp: the text and the position table
uint8_t At(uint32_t i);                 // logical byte i of the text
uint32_t LogicalLength();               // text bytes, and the sentinel LF during a run
void MoveGap(uint32_t p);               // makes [0, p) and [p, end) each contiguous
const uint8_t* Contiguous(uint32_t i);  // pointer to byte i; valid up to the gap or the end
// Replaces del bytes at p by ins bytes from src. Positions behind the place move by the
// difference; a position at p itself moves too when moveAtPlace and nothing is deleted. On a
// full text shows "ERROR: Out of space", abandons the command and returns false.
bool ReplaceBytes(uint32_t p, uint32_t del, const uint8_t* src, uint32_t ins, bool moveAtPlace);
bool InsertBytes(uint32_t p, const uint8_t* src, uint32_t n, bool moveAtPlace = false);
void DeleteBytes(uint32_t p, uint32_t n);
void CloseGap();  // the gap to the end: the text becomes contiguous
uint32_t LineStartOf(uint32_t p);
uint32_t NextLineStart(uint32_t p);               // after the LF ending p's line (or the end)
uint32_t LineContentEnd(uint32_t start);          // offset of the line end (its CR, or a lone LF)
bool IsLiteralCr(uint32_t p);                     // byte p is a CR typed into its line (literalCrs)
void NoteLiteralCrs(uint32_t from, uint32_t to);  // the CRs before an LF in [from, to) are text
bool IsLastLine(uint32_t start);
// Bytes of the line end after the line at start: 2 for CR LF, 1 for a lone LF, 0 at the end.
uint32_t LineEndLength(uint32_t start);
// The line end a split of the line at start, whose end (CR or lone LF) is at end, inserts
// (2: CR LF, 1: LF): the line's own, or for the last line that of the line above it (CR LF
// when it is the only line).
uint32_t SplitLineEndLength(uint32_t start, uint32_t end);
// The bytes of such a line end.
const uint8_t* LineEndBytesOf(uint32_t length);
uint32_t PreviousLineStart(uint32_t start);
uint32_t CountLineFeeds(uint32_t from, uint32_t to);

// ---- line.cpp: the LineBuffer
void ReadLine();                         // reads the line at posLineStart
bool StoreLine(int keepBlanksTo = 0);    // stores it back when read; false when abandoned
bool SyncLine();                         // stores it back and reads it again
uint32_t BytesBeforeColumn(int column);  // non-cover positions left of column
int LineEndColumn();                     // the column after the last non-blank position
uint32_t ColumnOffset(int column);       // text offset of a column of the current line
int OffsetColumn(uint32_t offset);       // column of a text offset inside the current line
uint32_t CursorOffset();  // text offset of the cursor, limited to the end of its line
void ExpandLine(const uint8_t* bytes, uint32_t count, std::array<uint8_t, lineColumns + 2>& out,
                std::array<bool, lineColumns + 2>& outCover, int& width);
bool Reexpand();          // lays the tabs out again; false (line unchanged) when it would not fit
void SaveLineImage();     // keeps line and cover before an edit of the LineBuffer
void RestoreLineImage();  // puts them back
bool LineGrewTooFar();    // checks the edited line against the capacity; may warn or abandon

// ---- screen.cpp
// Waits (a bounded number of status reads) until the display is out of its blanking time; the
// writes made with snow avoidance on call it first, so that they do not show as snow.
void WaitForDisplayTime();
void SetupRunWindow();  // window and cursor row from the control record, fitted to the screen
uint8_t Attribute(int which);  // attrText, attrHeader, attrBlock or attrHighlight of the table
void MarkAllRows();            // every text row is drawn again
void MarkRow(int row);         // window row row is drawn again
void DrawPending();   // draws the marked rows, stopping when a key waits (unless the run ends)
void DrawStatus();    // the status row: Line, Col, the modes and the file name, as changed
void ShowSequence();  // the unfinished key sequence at the start of the status row
void ShowMessage(std::string_view text);   // highlight + ". Press <ESC>", waits for Esc
void ShowWarning(std::string_view text);   // highlight, no wait
bool AskYesNo(std::string_view question);  // " (Y/N)? " appended
void ClearStatus();                        // blanks the status row for a prompt or message
// Writes text on the status row from 0-based window column column, cut at the window's edge.
void WriteStatusText(int column, std::string_view text, uint8_t attr);
void PlaceCursor();              // the hardware cursor to the cursor's column on the current line
void ScrollTextRows(int lines);  // > 0 up, < 0 down
void GoToLine(uint32_t start, long delta);  // makes a line current and scrolls it into view
void GoToOffset(uint32_t offset);           // makes offset's line current, the cursor at offset
void FixHorizontal();                       // scrolls sideways so that the cursor's column shows
void Beep();
void RememberShownWindow();  // at the end of an edit run, after everything is drawn
bool WindowStillShown();     // at the start of one: true when nothing needs redrawing
void ForgetShownWindow();    // the text was replaced from outside an edit run

// ---- files.cpp
// Converts a UTF-8 text in place to code page 437 (see LoadText) and records it in format;
// returns the new length. Other texts stay as they are.
uint32_t FromUtf8(uint8_t* bytes, uint32_t length, TextFileFormat& format);
// The bytes that go to a file for a text of the editor: back to UTF-8 when the file was UTF-8
// (with the byte-order mark when it had one and the text is the whole file).
std::string ToFileBytes(std::string_view text, const TextFileFormat& format, bool wholeFile);

// ---- keys.cpp
void IdleTick(void*);                // one keyboard poll for the host's idle callback
bool KeyAvailable();                 // a queued or typed key is waiting (polls)
bool KeyAvailableWhileDrawing();     // the same on a half-drawn screen, which is not shown
uint8_t ReadRawKey(bool fromQueue);  // one key byte
void WaitKeyAvailable();
// Waits for input; true, with the text taken, when it is a paste (and no queued key is first).
bool TakePastedText(std::string& text);
// What a key sequence read as: a character to insert, a command of the key tables, an entry
// of the host's exit-key table, or nothing bound (key holds its first byte).
enum class ReadKind : uint8_t { Plain, Command, Exit, None };
struct ReadCommandResult {
  ReadKind kind = ReadKind::None;
  int number = 0;   // command or exit entry
  uint8_t key = 0;  // the plain character
};
// Reads keys until they make a character or a full sequence of a table (three keys at most);
// with showSequence an unfinished sequence is shown on the status row while it waits.
ReadCommandResult ReadCommand(bool showSequence);
bool IsDelimiter(uint8_t b);  // one of the installation area's word delimiters

// ---- commands.cpp
// Runs command number (an EditorCommand); a number past the last command does nothing.
void RunCommand(int number);
void CharacterInput(uint8_t ch);  // a typed character at the cursor (inserted or overwriting)
void PushPrevious();  // remembers the current line as posPrevious0, before a command runs

// ---- paste.cpp
// Inserts a pasted text at the cursor as one insertion, its line ends as the line's own, every
// other byte literally; the cursor goes after it.
void InsertPastedText(std::string_view text);

// ---- search.cpp
void FindCommand(bool replace);  // ^Q ^F and ^Q ^A: prompts, then the search
void RepeatFind();               // ^L: the last search again with its options
void WriteBlockCommand();        // ^K ^W
void ReadBlockCommand();         // ^K ^R: the file's text becomes the block at the cursor
void PrintCommand();             // ^K ^P: the block, or the whole text, to the printer
// The class of a byte for whole words and sound-alike matching: 0 to 6 letter groups that sound
// alike (0 the vowels and letters that are skipped), 7 digits, 8 other ASCII, 9 the rest.
uint8_t CharClass(uint8_t b);
bool BlockUsable();  // the block is shown and not empty

}  // namespace editor
