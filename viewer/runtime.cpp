// The runtime viewer's normal loop and its slide show.
#include "viewer/runtime.h"

#include <algorithm>

#include "console/input.h"
#include "platform/key_codes.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

constexpr std::size_t maxScriptLine = 255;  // bytes of a script line that are examined
constexpr char endOfText = '\x1A';

// A key read during a slide's wait: true when it ends the show.
bool KeyEndsShow(bool escAsBack) {
  platform::KeyCode key = platform::ReadKey();
  if (escAsBack) return key.character == 0 && key.scanCode == platform::scanAltX;
  return key.character == platform::keyEsc;
}

// Refills the buffer once it is used up; false when nothing more can be read (the end, or
// a failure, which script.failed tells).
bool Refill(SlideScript& script) {
  if (script.next < script.filled) return true;
  if (script.ended) return false;
  uint32_t got = 0;
  const auto size = static_cast<uint32_t>(script.buffer.size());
  if (platform::ReadFile(script.file, script.buffer.data(), size, got) != platform::DosError::Ok) {
    script.failed = true;
    script.ended = true;
    return false;
  }
  script.next = 0;
  script.filled = got;
  const char* z = std::find(script.buffer.data(), script.buffer.data() + got, endOfText);
  if (got < size || z != script.buffer.data() + got) {
    script.ended = true;
    script.filled = static_cast<uint32_t>(z - script.buffer.data());
  }
  return script.filled > 0;
}

}  // namespace

void ViewUntilQuit(bool escAsBack) {
  ViewerEngine& engine = Engine();
  engine.exitChars.Assign(std::string(1, static_cast<char>(platform::ctrlR)));
  engine.exitScanCodes.Assign(std::string(1, static_cast<char>(platform::scanAltX)));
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
    if (result.size() == 2 && result[0] == '\0' &&
        static_cast<uint8_t>(result[1]) == platform::scanAltX) {
      return;
    }
  }
}

TopicFound StartAtTopic(std::string_view category, int page) {
  ViewerEngine& e = Engine();
  int k = 1;
  if (!category.empty()) {
    const uint8_t found = FindCategory(console::UpperCase(category));
    if (found < 1 || found > e.categoryCount) return TopicFound::NoCategory;
    k = found;
  }
  const auto index = static_cast<std::size_t>(k);
  e.navigation.currentCategory = static_cast<uint8_t>(k);
  const int first = e.firstPage[index];
  const int last = LastPageOfCategory(e.firstPage, e.categoryCount, e.pageCount, k);
  if (page == 0) return TopicFound::Ok;
  if (page > last - first + 1) return TopicFound::NoPage;
  e.navigation.categoryPage[index] = static_cast<uint16_t>(first + page - 1);
  return TopicFound::Ok;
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

ScriptRead ReadSlideLine(SlideScript& script, bool escAsBack, std::string& line) {
  // One byte beyond the ones a line can use: a CR before the LF, or the sign of a longer line.
  constexpr std::size_t keep = maxScriptLine + 1;
  line.clear();
  bool any = false;       // a byte of this line was met
  bool skipping = false;  // the line has more bytes than are kept
  for (;;) {
    if (!Refill(script)) {
      if (script.failed) return ScriptRead::Failed;
      if (!any) return ScriptRead::End;
      break;
    }
    if (skipping && platform::KeyWaiting() && KeyEndsShow(escAsBack)) return ScriptRead::Stopped;
    any = true;
    const char* from = script.buffer.data() + script.next;
    const char* to = script.buffer.data() + script.filled;
    const char* feed = std::find(from, to, '\n');
    const auto length = static_cast<std::size_t>(feed - from);
    const std::size_t room = keep - line.size();
    line.append(from, std::min(length, room));
    if (length > room) skipping = true;
    script.next = static_cast<uint32_t>(feed - script.buffer.data());
    if (feed != to) {
      ++script.next;
      break;
    }
  }
  if (!skipping && !line.empty() && line.back() == '\r') line.pop_back();
  line.resize(std::min(line.size(), maxScriptLine));
  return ScriptRead::Line;
}

SlideShowEnd PlaySlideShow(SlideScript& script, bool escAsBack) {
  std::string pendingKeys;
  std::string line;
  while (ReadSlideLine(script, escAsBack, line) == ScriptRead::Line) {
    uint16_t delay = 0, action = 0;
    ParseSlideLine(line, delay, action);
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
