// The viewer engine's one state record and its start-up.
#include "viewer/viewer.h"

#include "console/input.h"

namespace viewer {

namespace {
ViewerEngine engine;
bool tablesClaimed = false;
}  // namespace

ViewerEngine& Engine() { return engine; }

void InitViewer() {
  // The category names and the selected-link table are claimed once for the whole run.
  if (!tablesClaimed) {
    console::RequireMemory(engineTableBytes);
    tablesClaimed = platform::ClaimMemory(engineTableBytes);
  }
  ResetViewer();
}

void ResetViewer() {
  CloseHelpFile();
  engine = ViewerEngine{};
}

}  // namespace viewer
