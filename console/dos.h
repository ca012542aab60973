// DOS commands: the command processor path, running a command line through it, the echoed
// command, a minimal command-line shell that loops until EXIT, and the DOS error messages.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace console {

// The text after "Dos error " n ".  " for a start error code: "File not found" (2), "Not enough
// memory" (8), "Invalid environment" (10), "Invalid format" (11), empty for any other code.
std::string_view DosErrorText(uint8_t code);

// For a non-zero code writes "Dos error ", the code, ".  " and its text at the cursor; nothing
// for 0.
void ShowDosError(uint8_t code);

// Runs the command line through the command processor (Console().commandProcessor) with the tail
// " /C " + command. While the processor file is missing it asks for its full path ("Enter full
// pathname for COMMAND.COM, or <Esc> to cancel:"); the corrected path stays for the rest of the
// run. Result: 1 when nothing was run (empty command, Esc at the path prompt), else the DOS error
// of the start (shown with ShowDosError), or when that is 0 the child's exit code (cut to 8 bits).
uint8_t ExecCommand(std::string_view command);

// Clears the full screen in startAttr, writes the current directory, " >" and the command, ends
// the line, then ExecCommand(command).
uint8_t RunCommand(std::string_view command);

// After the caller's prompt (ending in " >"): edits a command line at the cursor. Esc returns.
// A command is run with RunCommand and followed by WaitAnyKey. An empty line starts the shell:
// "DOS shell - type EXIT to return", the version, then prompt lines (current directory and " >")
// whose commands are run until one reads EXIT in any case (Esc only starts a new prompt line).
// Keys typed ahead of a prompt are discarded when it is shown.
void DosShell();

}  // namespace console
