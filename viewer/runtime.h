// The runtime viewer's two loops over the engine: reading a file until the reader quits, and
// playing a slide-show script. The program around them (runview) reads the command line, opens
// the file and puts the screen back.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace viewer {

// The normal loop: RunViewer again and again (Ctrl-R and user-function links only redraw)
// until Esc or Alt-X; with escAsBack, Esc goes back one page and only Alt-X quits. Sets the
// host's exit keys (Ctrl-R, Alt-X). Ends as after Esc when a page cannot be read.
void ViewUntilQuit(bool escAsBack);

enum class TopicFound : uint8_t {
  Ok = 0,
  NoCategory = 1,  // category 1 is shown at its first page
  NoPage = 2,      // the category is shown at its first page
};

// Where the normal loop starts in the open file: the category named category (in any case;
// empty for category 1) at its page-th page (1-based; 0 for its first page).
TopicFound StartAtTopic(std::string_view category, int page);

// One script line: the delay (in 10 ms) and the action; a line with one number gives it to
// both, a field that is not a whole number is 0.
void ParseSlideLine(std::string line, uint16_t& delay, uint16_t& action);

// The keys an action code 1..13 stands for; false (keys unchanged) for any other code.
bool SlideActionKeys(uint16_t action, std::string& keys);

enum class SlideShowEnd : uint8_t {
  RestoreScreen = 0,  // the script ran out, action 14, or a key ended the show
  LeaveScreen = 1,    // action 15
};

// A slide-show script read line by line through one fixed buffer, so that a script of any size,
// or a device that never ends, takes no more memory than that; a pipe is read as it comes.
struct SlideScript {
  platform::FileHandle file = platform::noFile;  // open for reading; closed by the caller
  std::array<char, 65536> buffer{};
  uint32_t next = 0;    // the next unread byte of buffer
  uint32_t filled = 0;  // bytes read into buffer
  bool ended = false;   // the end of the file or a ^Z has been met
  bool failed = false;  // a read failed (and the script ended there)
};

enum class ScriptRead : uint8_t {
  Line = 0,     // line holds the next line
  End = 1,      // no line is left
  Failed = 2,   // the file could not be read
  Stopped = 3,  // the key that ends the show was pressed while an over-long line was skipped
};

// Reads the next line: CR LF or LF ends a line; ^Z or the end of the file ends the text, and a
// last line without an ending still counts. The first 255 bytes of a line are kept; the rest is
// skipped while the keyboard is polled: a waiting key is read, as during a slide's wait, and
// Esc (Alt-X with escAsBack) gives Stopped.
ScriptRead ReadSlideLine(SlideScript& script, bool escAsBack, std::string& line);

// Plays the rest of the script (the lines after its title line) on the open file in
// display-only mode.
SlideShowEnd PlaySlideShow(SlideScript& script, bool escAsBack);

}  // namespace viewer
