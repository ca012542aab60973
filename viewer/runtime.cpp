// The runtime viewer's normal loop and its slide show.
#include "viewer/runtime.h"

#include "console/input.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

constexpr uint8_t keyEsc = 27;
constexpr uint8_t keyCtrlR = 18;
constexpr uint8_t scanAltX = 45;

// A key read during a slide's wait: true when it ends the show.
bool KeyEndsShow(bool escAsBack) {
  platform::KeyCode key = platform::ReadKey();
  if (escAsBack) return key.character == 0 && key.scanCode == scanAltX;
  return key.character == keyEsc;
}

}  // namespace

void ViewUntilQuit(bool escAsBack) {
  ViewerEngine& engine = Engine();
  engine.exitChars.Assign(std::string(1, static_cast<char>(keyCtrlR)));
  engine.exitScanCodes.Assign(std::string(1, static_cast<char>(scanAltX)));
  std::string pendingKeys;
  while (engine.helpFileOpen) {
    engine.viewerResult.Assign("");
    RunViewer(0, pendingKeys);
    pendingKeys.clear();
    const std::string_view result = engine.viewerResult.View();
    // After a read error the result is left as it was (empty here): stop as after Esc.
    if (engine.readError || result.empty()) return;
    if (result == "\x1B") {
      if (!escAsBack) return;
      pendingKeys = "\b";
      continue;
    }
    if (result.size() == 2 && result[0] == '\0' && static_cast<uint8_t>(result[1]) == scanAltX) {
      return;
    }
  }
}

void ParseSlideLine(std::string line, uint16_t& delay, uint16_t& action) {
  delay = console::TakeNumber(line);
  console::TrimLeft(line);
  action = line.empty() ? delay : console::TakeNumber(line);
}

bool SlideActionKeys(uint16_t action, std::string& keys) {
  // Home, End, Up, Down, Left, Right, PgUp, PgDn, Ctrl-PgUp, Ctrl-PgDn for actions 2..11.
  static constexpr uint8_t scans[] = {71, 79, 72, 80, 75, 77, 73, 81, 132, 118};
  static_assert(std::size(scans) == 10);
  if (action == 1) {
    keys = "\r";
  } else if (action >= 2 && action <= 11) {
    keys = std::string{'\0', static_cast<char>(scans[action - 2])};
  } else if (action == 12) {
    keys = "\b";
  } else if (action == 13) {
    keys = std::string{'\0', static_cast<char>(59)};  // F1
  } else {
    return false;
  }
  return true;
}

SlideShowEnd PlaySlideShow(std::span<const std::string> lines, bool escAsBack) {
  std::string pendingKeys;
  for (const std::string& line : lines) {
    uint16_t delay = 0, action = 0;
    ParseSlideLine(line.substr(0, 255), delay, action);
    RunViewer(255, pendingKeys);
    if (Engine().readError) break;
    // A key pressed before or during the wait is read at once: Esc (Alt-X with escAsBack)
    // ends the show, any other key only cuts the wait short.
    if (platform::KeyWaiting() || platform::Pause(uint32_t{delay} * 10)) {
      if (KeyEndsShow(escAsBack)) break;
    }
    if (action == 14) break;
    if (action == 15) return SlideShowEnd::LeaveScreen;
    (void)SlideActionKeys(action, pendingKeys);
  }
  return SlideShowEnd::RestoreScreen;
}

}  // namespace viewer
