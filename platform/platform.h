// The stand-in for DOS, the BIOS and the PC hardware: video memory, keyboard, clock, speaker,
// files, printer, child programs and memory. Everything above this layer reaches the machine
// only through these operations; a terminal or a key script sits behind them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr int screenColumns = 80;
constexpr int screenRows = 25;
constexpr int videoBytes = screenColumns * screenRows * 2;  // character, attribute per cell

// ---------------------------------------------------------------------------------------------
// Start and end

enum class [[nodiscard]] StartResult : uint8_t{Ok = 0, BadKeyScript = 2, NoTerminal = 3};

// Chooses the front end once for the program: the script front end when CORVIL_KEYS or
// CORVIL_KEYFILE is set (even empty), else the terminal. A bad key script writes a message that
// names the bad token and its position to standard error and returns BadKeyScript; the caller
// ends with status 2. Video memory starts blank (spaces in 0x07), cursor at column 1, row 1.
StartResult StartPlatform();

// How the in-process script front end behaves when its keys are used up.
enum class ScriptEnd : uint8_t {
  ExitProgram = 0,  // dump the screen and end the program with status 3 (the contract)
  ReturnEsc = 1,    // for tests: every further read gives Esc and InputEnded() turns true
};

// Starts the script front end in this process with a key script in the notation of the
// headless-run contract, as tests do. Resets video memory, cursor, clock (12:00:00 unless
// timeOfDay "HH:MM:SS" is given), files' fault settings, the memory limit and the printer.
// Returns false and fills error when the script does not parse.
bool StartScript(std::string_view keys, ScriptEnd atEnd, std::string& error,
                 bool monochrome = false, std::string_view timeOfDay = {});

// Starts the script front end with no keys and no dump file, for tools that draw screens into
// video memory without showing them: a colour display, every read gives Esc, and nothing is
// written when the program ends.
void StartOffscreen();

// True once the keyboard has no more input: every further read gives Esc at once. Programs
// that wait for a particular key stop waiting then. Under a terminal it is never true (the
// program ends when its input does).
bool InputEnded();

// Dumps written by the script's <dump> marks (and the final dump) when no CORVIL_SCREEN file
// is named, oldest first. Taking them empties the list.
std::vector<std::string> TakeScriptDumps();

// For tests of what reaches the screen while a program works (reveal effects): while on, the
// script front end keeps each screen it is asked to show that differs from the one it kept last,
// as the videoBytes of video memory. Taking them empties the list; starting a script stops the
// recording.
void RecordShownScreens(bool on);
std::vector<std::string> TakeShownScreens();

// The screen as a dump: 25 lines of 80 UTF-8 glyphs, "--", 25 lines of 160 hex digits (the
// attributes), "==", each line ended by '\n'.
std::string FormatScreenDump();

// Ends the program: closes open files, dumps the final screen (script front end), restores the
// terminal, and exits with code. The only way a program ends once the platform has started.
[[noreturn]] void ExitProgram(int code);

// Asks that the screen as it is when the program ends stays on the terminal afterwards, in
// place of what the terminal showed before the program started (a viewer that leaves its last
// page, or a cleared screen, behind).
void KeepScreenAtExit(bool keep);

// Text for standard output or standard error, UTF-8, written in its ShownText form (control
// bytes as \xHH escapes, line feeds kept). While the terminal front end owns the screen the
// text is held back and written after the terminal is restored, so it is never lost.
void WriteStandardOutput(std::string_view text);
void WriteStandardError(std::string_view text);
// Writes bytes to standard output exactly as they are (a file's content, not a message), after
// whatever WriteStandardOutput wrote before; false when not all of them could be written.
bool WriteStandardOutputBytes(std::string_view bytes);
// True when standard output is a terminal (so content for it is to be shown as glyphs).
bool StandardOutputIsTerminal();

// ---------------------------------------------------------------------------------------------
// Video

// The 4000 bytes of text video memory: row r, column n (1-based) at (r - 1) * 160 + (n - 1) * 2.
uint8_t* VideoMemory();

// Hardware cursor, 1-based. A row beyond 25 hides the cursor.
void SetCursor(int column, int row);
void GetCursor(int& column, int& row);

// BIOS data area: video mode byte (3 colour, 7 monochrome) and equipment byte (bits 4 and 5
// both set for a monochrome adapter).
uint8_t VideoModeByte();
uint8_t EquipmentByte();
// Sets the video mode (BIOS service 0): the screen is cleared in 0x07 and the cursor homed.
void SetVideoMode(uint8_t mode);

// BIOS scroll service over the 1-based rectangle: lines > 0 scrolls up, lines < 0 scrolls down,
// 0 (or more lines than the rectangle has) clears it; the rows that come in are blank in attr.
// The terminal front end turns this into a terminal scroll where it can.
void ScrollWindow(int x1, int y1, int x2, int y2, int lines, uint8_t attr);

// Colour adapter status port 0x3DA: bit 3 set during vertical retrace, bit 0 during display
// blanking. Successive reads alternate between retrace and display time, so that any loop
// waiting for the start or the end of a retrace ends within two reads.
uint8_t DisplayStatus();

// ---------------------------------------------------------------------------------------------
// Keyboard (BIOS semantics)

// A mouse event that a read of ReadKeyOrMouse can give in place of a key.
enum class MouseAction : uint8_t {
  None = 0,  // a key
  Click = 1,
  DoubleClick = 2,
  WheelUp = 3,
  WheelDown = 4,
};

struct KeyCode {
  uint8_t character = 0;                  // 0 for an extended key
  uint8_t scanCode = 0;                   // PC scan code; 0 where unknown for an ordinary key
  MouseAction mouse = MouseAction::None;  // a mouse event (character and scanCode 0)
  uint8_t column = 0;                     // the mouse event's screen cell, 1-based
  uint8_t row = 0;
  bool operator==(const KeyCode&) const = default;
};

// Reads one key, waiting for it; shows video memory first. Mouse events are passed over.
KeyCode ReadKey();
// A read that takes mouse events as well as keys (key.mouse tells which came). The terminal
// reports the mouse only during this read, unless CORVIL_MOUSE is 0.
KeyCode ReadKeyOrMouse();
// Key-waiting test: true when a key is waiting; does not consume it; shows video memory.
bool KeyWaiting();
// The same test for a screen that is half drawn: video memory is not shown, so the terminal
// never sees the half-drawn state; the next read or wait shows the finished screen.
bool KeyWaitingWhileDrawing();
// The waiting key without taking it; only meaningful when KeyWaiting() is true.
KeyCode PeekKey();

// A text pasted into the terminal (bracketed paste), when it is what the keyboard gives next:
// PasteWaiting tells, TakePaste takes it whole into text, in code page 437 with every byte as
// pasted (line ends, tabs, control bytes), and returns true. Both show video memory first,
// wait for nothing and, when the next input is a key or nothing waits, return false and take
// nothing. A read that finds a paste takes its characters one by one as keys.
bool PasteWaiting();
bool TakePaste(std::string& text);

// Idle wait: waits for a key for up to timeoutMs milliseconds (negative: for ever), calling
// idle(context) at least once and then again while it waits. True when a key is waiting then
// (not consumed). A key script types its next key at an idle wait.
using IdleFunction = void (*)(void* context);
bool IdleWait(int32_t timeoutMs, IdleFunction idle, void* context);

// Shows video memory, then discards the keys typed ahead, so that only a key pressed while the
// screen shows what it shows now is read (a question that keys meant for something else must
// not answer). Under a key script a
// key is typed only at a read or wait, or at a key-waiting test for <poll N> and <wait N>: only
// such a key, typed and not yet read, is discarded.
void FlushKeyboard();

// BIOS shift flags: 0x01 right Shift, 0x02 left Shift, 0x04 Ctrl, 0x08 Alt, 0x10 Scroll Lock,
// 0x20 Num Lock, 0x40 Caps Lock, 0x80 Insert. Lock states the terminal cannot tell read as off.
uint8_t ShiftFlags();

// ---------------------------------------------------------------------------------------------
// Clock and speaker

// A pause of ms milliseconds that polls the keyboard: ends early and returns true as soon as a
// key is waiting (the key is not consumed). Video memory is shown while it waits.
bool Pause(uint32_t ms);
// A pause of ms milliseconds that does not end for a key.
void Delay(uint32_t ms);
// Milliseconds since start (virtual under a key script).
uint64_t Milliseconds();

struct TimeOfDay {
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
  bool operator==(const TimeOfDay&) const = default;
};
TimeOfDay CurrentTime();

// A short tone; the terminal bell, rate-limited.
void Beep(uint16_t frequency, uint16_t ms);

// ---------------------------------------------------------------------------------------------
// Files (DOS names over host files)

enum class [[nodiscard]] DosError : uint16_t{
    Ok = 0,           FileNotFound = 2,  PathNotFound = 3, TooManyOpenFiles = 4,
    AccessDenied = 5, InvalidHandle = 6,
    NotReady = 21,  // the printer
    DiskFull = 101,
};

using FileHandle = int;
constexpr FileHandle noFile = -1;

enum class OpenMode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

// Maps a DOS name (drive, colon, backslashes or slashes, any case; relative to the current
// directory) to a host path. C: is the host root; other drives give PathNotFound. Each
// component is matched case-insensitively, an exact match winning; for a name that does not
// exist yet the last component is made lower case (forCreate) or FileNotFound is returned.
// Host names are UTF-8: a DOS name's bytes 0x80 and above stand for their glyphs.
DosError HostPath(std::string_view dosName, bool forCreate, std::string& hostPath);
// The DOS form of a host path: "/home/ann" is "C:\HOME\ANN".
std::string DosPath(std::string_view hostPath);

DosError OpenFile(std::string_view dosName, OpenMode mode, FileHandle& handle);
// Creates or truncates; a new file's last component is created in lower case.
DosError CreateFile(std::string_view dosName, FileHandle& handle);
// Reads up to count bytes; got < count only at the end of the file.
DosError ReadFile(FileHandle handle, void* buffer, uint32_t count, uint32_t& got);
// Writes count bytes; a short write or a full device gives DiskFull with written set.
DosError WriteFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t& written);
DosError SeekFile(FileHandle handle, uint32_t position);
DosError FileSize(FileHandle handle, uint32_t& size);
// True when the open file is a regular file (not a device, FIFO or socket, which may never
// end); false for a handle that is not open.
bool IsRegularFile(FileHandle handle);
// Forces the file's data to the disk.
DosError FlushFile(FileHandle handle);
// Closes; the handle is released even when an error is returned.
DosError CloseFile(FileHandle handle);
DosError RenameFile(std::string_view oldName, std::string_view newName);
DosError DeleteFile(std::string_view dosName);
// Number of files this layer holds open (tests check that nothing leaks).
int OpenFileCount();

constexpr uint8_t attrReadOnly = 0x01;
constexpr uint8_t attrHidden = 0x02;
constexpr uint8_t attrSystem = 0x04;
constexpr uint8_t attrDirectory = 0x10;
constexpr uint8_t attrArchive = 0x20;

struct DirEntry {
  std::string name;      // as on the host disk, in code page 437 where the UTF-8 name converts
  uint32_t size = 0;     // bytes
  uint16_t dosTime = 0;  // hours << 11 | minutes << 5 | seconds / 2
  uint16_t dosDate = 0;  // (year - 1980) << 9 | month << 5 | day
  uint8_t attributes = 0;
  bool operator==(const DirEntry&) const = default;
};

struct DirSearch {
  std::vector<DirEntry> found;  // the matches, in directory order
  std::size_t next = 0;
};

// Directory search with a DOS pattern (* and ? in the last component). Files always match;
// directories only when attributes has attrDirectory. FileNotFound when nothing (more) matches.
DosError FindFirst(std::string_view pattern, uint8_t attributes, DirSearch& search,
                   DirEntry& entry);
DosError FindNext(DirSearch& search, DirEntry& entry);

// Current drive letter ('C') and directory in DOS form without a trailing backslash
// ("C:\HOME\ANN", "C:\" at the root).
char CurrentDrive();
std::string CurrentDirectory();
DosError ChangeDirectory(std::string_view dosName);

// A file read block by block at a host path (taken as it is, not as a DOS name), without taking
// one of the DOS handles, so that it may be used on any thread.
struct HostReader {
  int descriptor = -1;
  bool regular = true;  // a regular file (not a FIFO or device)
};
// Opens for reading; FileNotFound or PathNotFound when there is no such file (a directory is
// none), AccessDenied for any other failure, with the host's reason in reason.
DosError OpenHostReader(const std::string& hostPath, HostReader& reader, std::string& reason);
// Reads up to count bytes; got < count only at the end (a FIFO: at what it holds now).
DosError ReadHostReader(HostReader& reader, void* buffer, uint32_t count, uint32_t& got);
DosError SeekHostReader(HostReader& reader, uint64_t position);
// Closes, when open; the reader is empty afterwards.
void CloseHostReader(HostReader& reader);

// Reads the whole file at the host path hostPath (taken as it is, not as a DOS name) into bytes,
// without taking one of the DOS handles, so that it may run on any thread. regular tells whether
// it is a regular file (a FIFO or device is read up to what it holds now, at most 16 MiB).
// FileNotFound or PathNotFound when there is no such file, AccessDenied for any other failure (a
// directory included), with the host's reason in reason; bytes is empty then.
DosError ReadHostFile(const std::string& hostPath, std::string& bytes, bool& regular,
                      std::string& reason);

// The host's own text for the error of the last file operation that failed ("Permission
// denied"), for messages that say why; empty when no host error happened yet.
std::string LastErrorText();

// Replacing a file whole, so that its name always holds either the previous content or the new
// one, complete. The new content is written through handle into a temporary file beside the
// file replaced; only FinishReplace puts it under the name.
enum class ReplaceStep : uint8_t {
  None = 0,
  Flush = 1,
  Close = 2,
  Backup = 3,
  Rename = 4,  // the rename over the name, or the write in place
  DirectoryFlush = 5,
  Changed = 6  // the file at the name is no longer the one BeginReplace found
};

// What a file is at one moment, to tell later whether it was replaced or changed on disk since:
// its device, inode, size and modification time (symbolic links followed). exists is false
// where no file was there.
struct FileStamp {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;       // bytes
  int64_t modifiedNs = 0;  // modification time, nanoseconds since 1970
  bool operator==(const FileStamp&) const = default;
};

struct FileReplace {
  FileHandle handle = noFile;                // write (and seek) the new content here
  ReplaceStep failedAt = ReplaceStep::None;  // the step of FinishReplace that failed
  std::string targetPath;     // host file replaced: the name's entry, symbolic links followed
  std::string temporaryPath;  // the temporary file, in the target's directory
  std::string backupPath;     // where the previous version stays; empty for none
  bool targetExists = false;  // a previous version is there
  bool otherLinks = false;    // the target has more than one hard link
  bool inPlace = false;  // set by the caller: the target's own inode is overwritten, not renamed
  bool checkUnchanged = false;  // FinishReplace fails (Changed) when the target is not previous
  bool flush = true;    // false: the file and its directory are not flushed (the caller flushes)
  FileStamp previous;   // the target as BeginReplace found it
  FileStamp written;    // the new file as FinishReplace left it
  int removeSlot = -1;  // the temporary's slot for removal on an ending signal
};

// Starts replacing the DOS file dosName. A file that exists is written under its exact host name,
// and where that name is a symbolic link, the file it points to is replaced and the link stays;
// a new name is created in lower case. The temporary file is created exclusively
// (O_CREAT|O_EXCL|O_NOFOLLOW) under a random name in the target's directory, with the previous
// file's mode, owner and group (as far as the process may set them). With keepBackup the
// previous version is to stay as the .BAK beside the name: an existing backup under its own host
// name, else the name's stem with BAK, in capitals when what BAK replaces (the extension, or the
// stem where there is none) has no small letter, else bak. A file named like its own backup gets
// none. The lookups of the name and the backup share at most one directory listing, and exact
// probes spare it. AccessDenied for a target that is a directory, not a regular file, or may not
// be written. On failure nothing is created and replace is left empty.
DosError BeginReplace(std::string_view dosName, bool keepBackup, FileReplace& replace);
// Flushes the new content to the disk and closes it, makes the .BAK a hard link to the previous
// file (a copy where the file system has no hard links) under a temporary name renamed over the
// old .BAK, so that a backup is there at every moment; renames the temporary file over the
// target in one step, then flushes the directory. The new file gets the previous one's extended
// attributes (ACLs, security labels) where the process may set them. With inPlace (which a
// caller sets for a target with otherLinks) the target is saved in place instead, so that every
// name sees the new content:
// the .BAK is written first as a flushed copy, then the target is overwritten from the
// temporary file and flushed. With checkUnchanged, a target that is no longer previous fails
// with failedAt Changed before anything is touched. A failure before the rename (the write in
// place) removes the temporary file and leaves the previous file as it was; a failure of the
// last flush is reported with the new content already in place. The handle is closed in every
// case. On success written is the new file's stamp.
DosError FinishReplace(FileReplace& replace);
// Closes and removes the temporary file; the previous file stays as it was.
void AbandonReplace(FileReplace& replace);

// How ReplaceHostFile treats the name: flush false skips the flushes of the file and of its
// directory (a caller flushing a whole tree once at the end); followLink false refuses a
// symbolic link at hostPath (AccessDenied, LastErrorText "Too many levels of symbolic links")
// instead of replacing the file it points to.
struct HostReplaceOptions {
  bool flush = true;
  bool followLink = true;
};

// Replaces the file at the host path hostPath (taken as it is, not as a DOS name) with bytes,
// in the same safe steps as BeginReplace and FinishReplace: a temporary file beside it, flushed,
// renamed over the name; a symbolic link keeps pointing at the file replaced, which keeps its
// mode; a new file gets the mode the umask allows. On failure the previous file is as it was
// and no temporary file is left (LastErrorText tells why).
DosError ReplaceHostFile(const std::string& hostPath, std::string_view bytes,
                         HostReplaceOptions options = {});

// Flushes everything written to the file system that holds the host path hostPath (syncfs).
DosError FlushHostFileSystem(const std::string& hostPath);

// The stamp of the file a DOS name stands for now (exists false when there is none), and of an
// open file.
DosError StampFile(std::string_view dosName, FileStamp& stamp);
DosError StampOpenFile(FileHandle handle, FileStamp& stamp);

// Creates the file at the host path hostPath, which must not exist yet (not even as a symbolic
// link), and writes bytes into it, flushed to the disk. A file that cannot be written whole is
// removed again. Exists: something has that name already, and it is left alone; NotCreated:
// the host refused the name (no such folder, no permission); NotWritten: a write or the flush
// failed, and nothing stays. LastErrorText tells why it failed.
enum class [[nodiscard]] NewFileResult : uint8_t{Ok = 0, Exists = 1, NotCreated = 2,
                                                 NotWritten = 3};
NewFileResult CreateNewHostFile(const std::string& hostPath, std::string_view bytes);

// What a DOS name stands for on the host, to tell whether two names are one file: the device
// and inode where the file exists (symbolic links followed), else the resolved path it would
// have.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  std::string hostPath;  // resolved host path
};
DosError IdentifyFile(std::string_view dosName, FileIdentity& identity);
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// Fault injection for tests: every file operation above counts as one call. From call number
// `call` (1-based, counted since the last SetFileFault), the kind of fault is returned: once
// for that call only, or for every call from it on.
enum class FaultKind : uint8_t { None = 0, DiskFull = 1, AccessDenied = 2, ShortWrite = 3 };
struct FileFault {
  FaultKind kind = FaultKind::None;
  uint32_t call = 0;
  bool fromThereOn = false;
};
void SetFileFault(FileFault fault);
uint32_t FileCallCount();

// ---------------------------------------------------------------------------------------------
// Printer (LPT1 as a character stream)

// Opens the stream named by CORVIL_PRINTER (a path to append to, or "|command"), else a pipe to
// lpr when it is on the PATH; NotReady when none can be opened.
DosError OpenPrinter();
DosError PrintBytes(std::string_view bytes);
void ClosePrinter();

// ---------------------------------------------------------------------------------------------
// Child programs

// The command processor: the host shell named by COMSPEC, or /bin/sh, in DOS form.
std::string CommandProcessorPath();

// Runs a program (a DOS name) with a DOS command tail. A tail " /C command" runs the command
// processor's host shell with -c and the command; an empty tail runs it interactively. The tail
// is code page 437: the host receives the UTF-8 of its glyphs, what a screen shows. While it
// runs the terminal is in its normal mode; the program's screen comes back afterwards. Returns
// FileNotFound when the program does not exist; exitCode holds the child's exit status.
DosError RunProgram(std::string_view program, std::string_view commandTail, uint16_t& exitCode);

// Environment variable, empty when unset.
std::string GetEnvironment(std::string_view name);
// Whether the environment variable is set (to anything, the empty text included), with its
// value. The one way every part of the kit reads the environment.
bool FindEnvironment(std::string_view name, std::string& value);

// ---------------------------------------------------------------------------------------------
// Memory

// Bytes free for allocation: a limit (640 KiB at start; tests may lower it) less what has been
// claimed. Every fixed table and buffer of the system is claimed once when allocated.
uint32_t FreeMemory();
void SetMemoryLimit(uint32_t bytes);
// Claims bytes; false (and nothing claimed) when fewer are free.
bool ClaimMemory(uint32_t bytes);
void ReleaseMemory(uint32_t bytes);

// Ends the program after "Out of memory" when the host cannot allocate: the one place for it.
[[noreturn]] void OutOfMemory();

}  // namespace platform
