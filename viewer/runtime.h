// The runtime viewer's two loops over the engine: reading a file until the reader quits, and
// playing a slide-show script. The program around them (runview) reads the command line, opens
// the file and puts the screen back.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace viewer {

// The normal loop: RunViewer again and again (Ctrl-R and user-function links only redraw)
// until Esc or Alt-X; with escAsBack, Esc goes back one page and only Alt-X quits. Sets the
// host's exit keys (Ctrl-R, Alt-X). Ends as after Esc when a page cannot be read.
void ViewUntilQuit(bool escAsBack);

// One script line: the delay (in 10 ms) and the action; a line with one number gives it to
// both, a field that is not a whole number is 0.
void ParseSlideLine(std::string line, uint16_t& delay, uint16_t& action);

// The keys an action code 1..13 stands for; false (keys unchanged) for any other code.
bool SlideActionKeys(uint16_t action, std::string& keys);

enum class SlideShowEnd : uint8_t {
  RestoreScreen = 0,  // the script ran out, action 14, or a key ended the show
  LeaveScreen = 1,    // action 15
};

// Plays the script lines after its title line on the open file in display-only mode.
SlideShowEnd PlaySlideShow(std::span<const std::string> lines, bool escAsBack);

}  // namespace viewer
