// The authoring tool's host of the viewer engine: its own on-line help, the author's compiled
// file and any other compiled file, each opened only when the engine does not hold it, with one
// saved navigation state for the help file and one for the author's file.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/viewer.h"

namespace author {

// What a view shows: the tool's on-line help, the author's compiled file (Run, Display) or any
// other compiled file (Use), which keeps no saved state.
enum class ViewKind : uint8_t { Help = 1, Author = 2, Other = 3 };

// The viewer host's one state record.
struct HostState {
  std::string viewerFileName = "CORVIL.HLP";  // the file a view opens
  bool helpLoaded = false;                    // the engine holds the help file
  bool authorLoaded = false;                  // the engine holds the author's compiled file
  bool helpStateValid = false;                // helpState holds a place to go back to
  bool authorStateValid = false;              // authorState holds a place to go back to
  viewer::ViewerState helpState;              // navigation where the help view was left
  viewer::ViewerState authorState;            // navigation where the author's view was left
  bool tablesClaimed = false;                 // the memory of the two states' tables is claimed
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
