// Where host names and texts meet the DOS model: the one conversion from a host argument to a
// DOS name, the way back to a host path for messages, and the safe form of any text written to
// standard output or standard error.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The one conversion from a file name given on the host command line to a DOS name. A
// relative path stays relative ("docs/a.hls" is "docs\a.hls"); an absolute path inside the
// current directory becomes relative to it, so that a deep directory costs no length; any other
// absolute path takes the C: form ("/home/ann/a.hls" is "C:\HOME\ANN\A.HLS"). "." steps are
// dropped; letters keep their case; UTF-8 letters become their code-page-437 bytes. An existing
// entry whose name a typed DOS name would not carry (a blank, "+", a final full stop, a
// character the code page lacks) is given by its short alias, so that the very host file is
// reached. False (dosName empty) when a new name has a character the code page lacks.
bool DosNameOfArgument(std::string_view argument, std::string& dosName);

// True when name (one host component) reaches its entry through a DOS name as it is: it
// converts to code page 437 (or is not UTF-8 and is found byte for byte), holds no blank,
// control character or any of "\"*+,/:;<=>?[\]|" that a typed name stops at, and does not end
// with the full stop that a DOS name reads as "no extension".
bool DosCanSpell(std::string_view name);

// The host path for a DOS name of this process (an included file, an output), for messages:
// relative to the host directory base (the current directory when empty) when it lies inside
// it. A name that maps to no host path is given with its backslashes as slashes.
std::string UserPath(std::string_view dosName, std::string_view base = {});

// The host's current directory.
std::string HostCurrentPath();

// Text for a terminal: printable UTF-8 and line feeds pass; every other control byte (C0, DEL),
// every C1 control (0x80-0x9F, also in its UTF-8 form C2 80 .. C2 9F) and every byte that is
// not part of valid UTF-8 is shown as the escape \xHH. So no byte of a name or text in a message
// reaches the terminal as a control.
std::string ShownText(std::string_view text);

// A name (a file, an option) inside a message: as ShownText, and the line feed and the
// bidirectional controls (U+202A..U+202E, U+2066..U+2069, which would reorder the message
// around the name) escaped too, so that a name can neither start a line nor turn text about.
std::string ShownName(std::string_view name);

// True when hostPath names a directory on the host.
bool HostDirectoryExists(const std::string& hostPath);

// True when the entry hostPath is a symbolic link (a dangling one too).
bool HostSymbolicLink(const std::string& hostPath);

// Makes the host directory hostPath (its parent must exist), with the mode the umask allows.
// True when it was made or the name exists already (HostDirectoryExists tells whether as a
// directory); false with the host's reason in reason.
bool MakeHostDirectory(const std::string& hostPath, std::string& reason);

// The host directory the running program's file lies in; empty when it cannot be told.
std::string ProgramDirectory();

// What every program's --version writes, in the GNU form: "PROGRAM (corvil) VERSION", then the
// copyright line, the licence line, the free-software line and "There is NO WARRANTY ...".
std::string VersionLine(std::string_view program);

// The lines of --help that name the environment variables an interactive program reads: the
// terminal and headless ones, and with printerAndCommands those of printing and commands.
std::string EnvironmentHelp(bool printerAndCommands);

}  // namespace platform
