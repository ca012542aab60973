// The one seam of the platform layer: the terminal front end and the script front end both
// implement Frontend, and the platform core forwards the keyboard, clock, speaker and display
// to the one chosen at start. Video memory and the cursor live in the core.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace platform {

struct ScreenImage {
  const uint8_t* cells = nullptr;  // 4000 bytes of video memory
  int cursorColumn = 1;            // 1-based; a row beyond 25 hides the cursor
  int cursorRow = 1;
  uint8_t cursorStart = 6;  // BIOS cursor scan lines; bit 5 of start hides it
  uint8_t cursorEnd = 7;
};

class Frontend {
 public:
  virtual ~Frontend() = default;

  // Shows video memory (the terminal sends what changed since the last frame).
  virtual void Present(const ScreenImage& screen) = 0;
  // Video memory has just been scrolled by the BIOS scroll service (see ScrollWindow); a
  // terminal may scroll the same rectangle instead of resending its rows.
  virtual void NoteScroll(int x1, int y1, int x2, int y2, int lines) = 0;

  // A read: waits for a key. False when no key can ever come (a script used up).
  virtual bool Read(KeyCode& key) = 0;
  // True once the input has ended and every further read answers Esc (a test's key script
  // used up). A terminal never says so: it ends the program when its input ends.
  virtual bool InputEnded() const { return false; }
  // A key-waiting test: fills key and returns true when one is waiting; consumes nothing. A
  // paste at the front of the input is its characters as keys, to Read and Waiting alike.
  virtual bool Waiting(KeyCode& key) = 0;
  // True when a pasted text (what is left of it) is at the front of the input; with take, it
  // is moved there, in code page 437, and taken.
  virtual bool Paste(std::string* take) {
    (void)take;
    return false;
  }
  // An idle wait (see IdleWait). False at the time limit without a key, and when no key can
  // ever come.
  virtual bool Idle(int32_t timeoutMs, IdleFunction idle, void* context) = 0;
  // A pause; with endOnKey it ends early, returning true, when a key is waiting.
  virtual bool Sleep(uint32_t ms, bool endOnKey) = 0;
  // Discards every key typed so far and not yet read.
  virtual void Flush() = 0;
  // Asks the terminal to report mouse clicks and the wheel (on) or to stop (off).
  virtual void ReportMouse(bool on) { (void)on; }

  virtual uint64_t Milliseconds() = 0;
  virtual TimeOfDay Time() = 0;
  virtual uint8_t ShiftFlags() = 0;
  virtual void Bell() = 0;
  // True when the display is monochrome (video mode 7).
  virtual bool Monochrome() = 0;

  // Hands the terminal to a child program in its normal mode, and takes it back with a full
  // redraw of the screen.
  virtual void SuspendForChild() = 0;
  virtual void ResumeAfterChild() = 0;

  // The program is about to end and wants screen to stay on the terminal afterwards.
  virtual void KeepScreen(const ScreenImage& screen) { (void)screen; }

  // The program ends with code: a script front end writes its final dump, a terminal is
  // restored. Called once, by ExitProgram.
  virtual void Shutdown(int code) = 0;
};

// Built by terminal/terminal.cpp; nullptr with error set when there is no usable terminal.
Frontend* MakeTerminalFrontend(std::string& error);

}  // namespace platform
