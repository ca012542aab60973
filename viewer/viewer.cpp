// The viewer engine's one state record and its start-up.
#include "viewer/viewer.h"

#include "platform/platform.h"

namespace viewer {

namespace {
ViewerEngine engine;
bool tablesClaimed = false;
}  // namespace

ViewerEngine& Engine() {
  return engine;
}

void InitViewer() {
  // The category names and the selected-link table are claimed once for the whole run. Too
  // little memory ends the program after its message, with the exit code 0 that both programs
  // end with (only the editor's work block ends one with 1).
  if (!tablesClaimed) {
    if (platform::FreeMemory() < engineTableBytes) {
      platform::WriteStandardOutput("Not enough memory to run program.\n");
      platform::ExitProgram(0);
    }
    tablesClaimed = platform::ClaimMemory(engineTableBytes);
  }
  ResetViewer();
}

void ResetViewer() {
  CloseHelpFile();
  engine = ViewerEngine{};
}

}  // namespace viewer
