// The editor component: one work block holding the text, a window drawn straight into video
// memory, the command loop with its two key tables, find and replace, block files, and the
// component's own file operations. The editor shell hosts it through EditorControl.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace editor {

constexpr uint16_t workBlockBytes = 65504;  // the block the authoring tool asks for
constexpr uint16_t textCapacity = 58222;    // text bytes that fit in such a block
constexpr int fileNameBytes = 4096;         // zero-terminated, a full path of any host depth
constexpr int pendingKeyBytes = 256;        // zero-terminated key queue

// Bits of EditorControl::stateFlags.
constexpr uint16_t stateInsert = 0x01;
constexpr uint16_t stateAutoIndent = 0x02;
constexpr uint16_t stateTabMode = 0x08;
constexpr uint16_t stateBlockShown = 0x10;
// Bit of EditorControl::changeFlags.
constexpr uint16_t changeModified = 0x01;

// Called on every keyboard poll while the editor waits: eventCode is 1 when the lock flags
// (BIOS shift flags & 0x70) differ from the previous poll, 0 otherwise.
using IdleCallback = void (*)(uint8_t eventCode, uint8_t lockFlags);

// Indices into an attribute table.
constexpr int attrText = 0;
constexpr int attrHeader = 1;
constexpr int attrBlock = 2;
constexpr int attrHighlight = 3;

struct ScreenSettings {
  uint8_t videoMode = 255;      // 255: keep the mode in effect
  uint8_t snowAvoidance = 255;  // 255: wait for the retrace before writes on colour adapters
  // Text, header (status row), block, highlight (messages): for mode 7, modes 0/2, modes 1/3.
  std::array<std::array<uint8_t, 4>, 3> attributes = {{
      {0x07, 0x70, 0x0F, 0x70},
      {0x0F, 0x07, 0x07, 0x70},
      {0x1F, 0x70, 0x3F, 0x4F},
  }};
};

struct EditorSettings {
  uint8_t delayFactor = 5;  // one millisecond of busy wait is delayFactor * 8 steps
  ScreenSettings screenSettings;
  std::array<char, 8> defaultExtension{};  // zero-terminated, at most 7 characters
};

// The control record, owned by the host. Text offsets count from textStart[0].
// How the loaded file stores its text, so that a save writes it back the same way.
struct TextFileFormat {
  bool endMark = true;         // a ^Z follows the text (new files get one, as DOS writes them)
  bool utf8 = false;           // UTF-8 on disk, code page 437 in the editor
  bool byteOrderMark = false;  // the UTF-8 file starts with a byte-order mark
  bool unconverted = false;    // UTF-8 with characters code page 437 lacks: edited byte for byte
  bool operator==(const TextFileFormat&) const = default;
};

struct EditorControl {
  // The editor window's corners: 0-based screen columns and rows of its inside; its first row
  // is the status row.
  uint8_t windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;
  uint8_t* workBlock = nullptr;    // workBlockSize bytes: the work area, then the text area
  uint16_t workBlockSize = 0;      // bytes of workBlock, as InitEditor was asked for
  uint16_t stateFlags = 0;         // stateInsert | stateAutoIndent | stateTabMode | stateBlockShown
  char* fileName = nullptr;        // fileNameBytes, zero-terminated full path
  uint8_t* pendingKeys = nullptr;  // pendingKeyBytes, zero-terminated, taken before the keyboard
  IdleCallback idleCallback = nullptr;  // called on every keyboard poll; nullptr: none
  uint8_t* textStart = nullptr;  // inside workBlock; the text is followed by one byte (0 or ^Z)
  uint16_t capacity = 0;         // text bytes that fit (the area holds two more during a run)
  EditorSettings* settings = nullptr;     // allocated by InitEditor, freed by ReleaseEditor
  const uint8_t* exitKeyTable = nullptr;  // length-prefixed key entries, zero-terminated
  uint16_t textLength = 0;                // bytes of text at textStart between edit runs
  uint16_t cursorOffset = 0;  // the cursor's text offset: where a run starts and where it ended
  uint16_t blockBegin = 0, blockEnd = 0;  // first byte of the block, byte after it
  uint16_t changeFlags = 0;               // changeModified
  TextFileFormat fileFormat;              // set by LoadText, used by SaveText and block writes
  platform::FileStamp loaded;  // the file as LoadText read it (or SaveText last wrote it)
};

enum class [[nodiscard]] InitResult : uint8_t{Ok = 0, NoMemory = 1};
enum class [[nodiscard]] LoadResult : uint8_t{Ok = 0, CannotOpen = 1, TooBig = 2};
enum class [[nodiscard]] SaveResult : uint8_t{
    Ok = 0,      CreateFailed = 1, WriteFailed = 2, CloseFailed = 3,
    Changed = 4,  // the file on disk is not the one loaded: nothing was written
};

// Sets the component up once: window corners are 1-based here and stored 0-based. Returns
// NoMemory (nothing allocated) when less than blockSize bytes are free; otherwise allocates the
// work block, file name, key queue and settings, empties the text, chooses the attribute table
// from the video mode (switching a graphics mode to mode 3) and returns Ok.
InitResult InitEditor(EditorControl& control, uint16_t blockSize, int left, int top, int right,
                      int bottom, uint8_t snowAvoidance, uint16_t stateFlags,
                      std::string_view defaultExtension, const uint8_t* exitKeyTable,
                      IdleCallback idleCallback);

// Gives the work block back (tests and fuzzing set the component up many times).
void ReleaseEditor(EditorControl& control);

// Clears the modified mark; puts the block ends, markers, current line, first shown line and
// remembered positions at the start of the text. cursorOffset is left alone.
void ResetEditor(EditorControl& control);

// What EditText returns when the editor's own end command (^K ^D) ended the run.
constexpr int editorEndEntry = -1;

// Queues keys (a key text as in pre-typed keys: 0 and a scan code for an extended key; at most
// 255 bytes are taken) and runs one edit run. Returns the 0-based entry of exitKeyTable that
// ended it, or editorEndEntry for the editor's own end command (^K ^D).
int EditText(EditorControl& control, std::string_view keys);

// Bit 0 of changeFlags.
bool TextModified(const EditorControl& control);
// fileName as a text.
std::string EditorFileName(const EditorControl& control);
// The text between edit runs (textLength bytes at textStart).
std::string_view EditorText(const EditorControl& control);

// Writes text into video memory at a 1-based screen position in the text attribute of the
// chosen table; 0xFF followed by 1..4 switches to text, header, block or highlight.
void EditorWrite(int column, int row, std::string_view text);

// Completes the name with the default extension and stores it as fileName, then reads the
// file: CannotOpen (text emptied) when it cannot be opened, TooBig (text unchanged) when it is
// longer than capacity. The first ^Z among the last 512 bytes ends the text; a zero follows it.
// The lines keep their line ends (CR LF or LF) as the file has them; fileFormat records whether
// a ^Z was there (a file that cannot be opened is new and gets one). A UTF-8 file (valid UTF-8
// holding non-ASCII characters) is converted to code page 437, its byte-order mark left out;
// one holding characters that code page 437 lacks is loaded byte for byte (unconverted).
LoadResult LoadText(EditorControl& control, std::string_view name);

// Writes the text (converted back to UTF-8, with its byte-order mark, when it was loaded from
// UTF-8), and a ^Z after it when fileFormat.endMark is set, to fileName and flushes them to the
// disk; with backup the previous file is kept under the .BAK name. The new text is written to a
// temporary file in the same directory first and only then takes the name, so a failure at any
// step leaves the previous content under the name or the .BAK name. On failure the text stays
// modified; on success the modified mark is cleared. Unless overwriteChanged is set, the file
// at fileName must still be the one loaded (same device, inode, size and modification time;
// no file where none was loaded): else Changed, and nothing is written. On success loaded is
// the file just written.
SaveResult SaveText(EditorControl& control, bool backup, bool overwriteChanged = false);

// The backup name of a file: the extension replaced by BAK, or .BAK appended.
std::string BackupName(std::string_view name);
// Renames an existing file to its backup name, deleting an older backup first. Failures are
// ignored.
void MakeBackup(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Key tables

// Entries: a length byte n and n key bytes (an extended key as 0 and its scan code); the entry
// 1, 0xFF binds nothing; a zero byte ends a table.
// Entry n of each key table binds command n.
struct InstallationArea {
  std::array<uint8_t, 300> firstKeyTable;   // cursor block and function keys
  std::array<uint8_t, 32> wordDelimiters;   // padded with 'A'
  std::array<uint8_t, 300> secondKeyTable;  // control-key sequences
};
static_assert(sizeof(InstallationArea) == 632);

// The editor's commands by the number the key tables bind them to (entry n of a table binds
// command n). The Spare numbers are bound to nothing or to keys that the host takes first, and
// do nothing.
enum class EditorCommand : uint8_t {
  NewLine = 0,
  CharacterLeft = 1,
  CharacterRight = 2,
  WordLeft = 3,
  WordRight = 4,
  LineUp = 5,
  LineDown = 6,
  ScrollUp = 7,
  ScrollDown = 8,
  PageUp = 9,
  PageDown = 10,
  StartOfLine = 11,
  EndOfLine = 12,
  TopOfWindow = 13,
  BottomOfWindow = 14,
  StartOfText = 15,
  EndOfText = 16,
  Spare17 = 17,
  Spare18 = 18,
  Spare19 = 19,  // Alt-E in the first table
  Spare20 = 20,  // Alt-X in the first table
  GoToBlockBegin = 21,
  GoToBlockEnd = 22,
  PreviousPosition = 23,
  GoToMarker0 = 24,
  GoToMarker1 = 25,
  GoToMarker2 = 26,
  GoToMarker3 = 27,
  InsertMode = 28,
  InsertLineBreak = 29,
  DeleteLine = 30,
  DeleteToEndOfLine = 31,
  DeleteWord = 32,
  DeleteCharacter = 33,
  DeleteCharacterLeft = 34,
  MarkBlockBegin = 35,
  MarkBlockEnd = 36,
  MarkWord = 37,
  ShowHideBlock = 38,
  SetMarker0 = 39,
  SetMarker1 = 40,
  SetMarker2 = 41,
  SetMarker3 = 42,
  CopyBlock = 43,
  MoveBlock = 44,
  DeleteBlock = 45,
  ReadBlock = 46,
  WriteBlock = 47,
  Spare48 = 48,
  Print = 49,
  EndEdit = 50,  // ends the edit run; EditText returns editorEndEntry
  Tab = 51,
  AutoIndentMode = 52,
  TabMode = 53,
  Spare54 = 54,
  Spare55 = 55,
  Spare56 = 56,
  Spare57 = 57,
  RestoreLine = 58,
  Find = 59,
  FindAndReplace = 60,
  RepeatFind = 61,
  InsertLiterally = 62,
};

constexpr int commandCount = static_cast<int>(EditorCommand::InsertLiterally) + 1;
static_assert(commandCount == 63);

// The bindings the editor reads; may be changed in place.
extern InstallationArea installationArea;
// The bindings as built in.
const InstallationArea& DefaultInstallationArea();

// ---------------------------------------------------------------------------------------------
// Read access for tests and hosts

// Marker n (0..3) as a text offset between edit runs.
uint16_t EditorMarker(int n);

}  // namespace editor
