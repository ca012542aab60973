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

// The help file when the command line names none: CORVIL.HLP in the current directory when it
// is there, else beside the program (programDirectory, a DOS path, may be empty) when it is
// there, else CORVIL.HLP (the viewer then asks for its path).
std::string DefaultHelpFileName(std::string_view programDirectory);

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
