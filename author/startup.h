// Start-up of the authoring tool: every subsystem's defaults in order, the options, the colour
// set and its distribution, the start screen, the editor shell with the file to edit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "author/options.h"

namespace author {

// The colours the subsystems paint with, from the active set.
void DistributeColours(const ColourSet& colours);

// directory (a DOS path) with a relative host path applied: each ".." drops the last component
// (never the drive's root), every other component is appended in upper case.
// DirectoryFrom("C:\\OPT\\BIN", "../share/corvil") is "C:\\OPT\\SHARE\\CORVIL".
std::string DirectoryFrom(std::string_view directory, std::string_view relative);

// Where the on-line help is looked for after the current directory, in order: the program's own
// directory (programDirectory, a DOS path; left out when empty), the installed data directory
// found from it (bin/../share/corvil as installed, so a moved or staged install finds its own),
// and the data directory the build was configured to install into.
std::vector<std::string> HelpDirectories(std::string_view programDirectory);

// The help file when the command line names none: CORVIL.HLP in the current directory when it
// is there, else in the first of directories that holds it, else CORVIL.HLP (the viewer then
// asks for its path).
std::string DefaultHelpFileName(const std::vector<std::string>& directories);

// Sets every subsystem up and reads the parameters; "/?" writes the usage text and ends the
// program with status 0. Returns the options in force. Stops before the start screen.
Options StartAuthor(const std::vector<std::string>& parameters, std::string_view programDirectory);

// Shows the start screen and waits for a key.
void ShowStartScreen();

// The whole program after the platform has started: start-up, start screen when no file was
// named, the editor shell, the menu bar and the command loop. Never returns.
[[noreturn]] void RunAuthor(const std::vector<std::string>& parameters,
                            std::string_view programDirectory);

}  // namespace author
