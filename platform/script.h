// The headless front end: keys come from a key script, time is virtual, and the screen is
// written out as dumps when the script asks and when the program ends.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/frontend.h"
#include "platform/key_script.h"

namespace platform {

struct ScriptSettings {
  KeyScript script;
  ScriptEnd atEnd = ScriptEnd::ExitProgram;
  bool monochrome = false;
  TimeOfDay startTime{12, 0, 0, 0};
};

// "HH:MM:SS" (hours 0..23, minutes and seconds 0..59); false when text is not one.
bool ParseTimeOfDay(std::string_view text, TimeOfDay& time);

class ScriptFrontend final : public Frontend {
 public:
  explicit ScriptFrontend(ScriptSettings settings);

  void Present(const ScreenImage& screen) override;
  void NoteScroll(int, int, int, int, int) override {}
  bool Read(KeyCode& key) override;
  bool InputEnded() const override { return exhausted_; }
  bool Waiting(KeyCode& key) override;
  bool Paste(std::string* take) override;
  bool Idle(int32_t timeoutMs, IdleFunction idle, void* context) override;
  bool Sleep(uint32_t ms, bool endOnKey) override;
  void Flush() override;
  uint64_t Milliseconds() override { return clock_; }
  TimeOfDay Time() override;
  uint8_t ShiftFlags() override { return shiftFlags_; }
  void Bell() override {}
  bool Monochrome() override { return settings_.monochrome; }
  void SuspendForChild() override {}
  void ResumeAfterChild() override {}
  void Shutdown(int code) override;

  // True once a read went past the end under ScriptEnd::ReturnEsc.
  bool Exhausted() const { return exhausted_; }

  // While recording, each screen shown that differs from the last one kept is kept (its
  // videoBytes of video memory), as a terminal sends only frames that change something.
  void RecordShows(bool on) { recordingShows_ = on; }
  // The kept screens, oldest first; taking them empties the list.
  std::vector<std::string> TakeShows();

 private:
  enum class Moment : uint8_t { Test, Read };
  void WritePendingDumps();
  // Types the next key when its timing allows it at this moment.
  bool TypeIfDue(Moment moment);
  // Takes the waiting key (of a paste, its next character as a key).
  void Take(KeyCode& key);
  // The waiting key as a read would take it.
  KeyCode WaitingCode() const;
  uint64_t DueTime() const;
  // Lets virtual time pass.
  void Advance(uint64_t ms);
  // A key-waiting test (or a pause of no time) that let no time pass: after spinTests of them
  // in a row, the time of a waiting <wait N> key is let pass, as a busy loop would on a machine.
  void CountSpin();

  ScriptSettings settings_;
  std::size_t next_ = 0;           // the next key of the script to type
  bool typed_ = false;             // a key is waiting
  ScriptKey waiting_;              // that key
  std::size_t pasteTaken_ = 0;     // characters of a waiting paste read as keys
  uint64_t clock_ = 0;             // virtual milliseconds since start
  uint64_t takenAt_ = 0;           // when the previous key was taken
  uint32_t testsSinceTaken_ = 0;   // key-waiting tests since then
  uint32_t testsWithoutTime_ = 0;  // key-waiting tests in a row with no time passing
  uint32_t pendingDumps_ = 0;      // dumps to write at the next read or idle wait
  uint8_t shiftFlags_ = 0;
  bool exhausted_ = false;
  bool recordingShows_ = false;     // Present keeps the screens it is asked to show
  std::vector<std::string> shows_;  // those screens, oldest first
};

// Writes the current screen as one dump: appended to the CORVIL_SCREEN file when it is named,
// else kept for TakeScriptDumps. Implemented by the platform core.
void EmitScreenDump();

}  // namespace platform
