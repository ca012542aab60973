// The authoring tool's host of the viewer engine: its own on-line help, the author's compiled
// file and any other compiled file, each opened only when the engine does not hold it, with one
// saved navigation state for the help file and one for the author's file.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer.h"

namespace author {

enum class ViewKind : uint8_t { Help = 1, Author = 2, Other = 3 };

struct HostState {
  std::string viewerFileName = "CORVIL.HLP";  // the file a view opens
  bool helpLoaded = false;                    // the engine holds the help file
  bool authorLoaded = false;                  // the engine holds the author's compiled file
  bool helpStateValid = false;                // saved state A
  bool authorStateValid = false;              // saved state B
  viewer::ViewerState helpState;
  viewer::ViewerState authorState;
  bool tablesClaimed = false;
};
HostState& Host();
// Start values; the saved states' tables are claimed once.
void ResetHost();

// After a compile the engine holds no usable file: both files are opened afresh next time and
// the author's saved state is forgotten.
void ForgetLoadedFiles();

// Shows a compiled file in the viewer engine until Esc or a command key; handles the control
// keys the engine passes back (^N ^P ^C ^R ^T ^G and user-defined functions). Returns the next
// command: 1 (Edit), 1 to 7 for Alt-E to Alt-X, 12 for Alt-F1.
int ShowInViewer(ViewKind kind, uint8_t category);

}  // namespace author
