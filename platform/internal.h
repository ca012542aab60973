// Operations that the platform's own modules share with each other and nothing above uses.
#pragma once

namespace platform {

// Closes every file this layer holds open and the printer stream (at program end).
void CloseAllFiles();
// File fault settings and the printer back to their start state (at every start).
void ResetDevices();
// No file fault, call count 0.
void ResetFileFaults();

// Hands the terminal to a child program (held output is written first) and takes it back.
void SuspendFrontend();
void ResumeFrontend();
// True while the terminal front end owns the screen (nothing else may write to it).
bool TerminalOwnsScreen();

}  // namespace platform
