// The headless front end: typing keys from a key script at the moments the notation gives.
#include "platform/script.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/keys.h"
#include "platform/terminal/key_decoder.h"

namespace platform {
namespace {

bool TwoDigits(std::string_view text, std::size_t at, int most, uint8_t& value) {
  const char high = text[at];
  const char low = text[at + 1];
  if (high < '0' || high > '9' || low < '0' || low > '9') return false;
  const int number = (high - '0') * 10 + (low - '0');
  if (number > most) return false;
  value = static_cast<uint8_t>(number);
  return true;
}

constexpr KeyCode escKey{27, 1};

// Key-waiting tests in a row, with no virtual time passing, after which a program is taken to
// be spinning on the test: far more than any program's work makes between two pauses.
constexpr uint32_t spinTests = 100000;

}  // namespace

bool ParseTimeOfDay(std::string_view text, TimeOfDay& time) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
  TimeOfDay parsed;
  if (!TwoDigits(text, 0, 23, parsed.hour) || !TwoDigits(text, 3, 59, parsed.minute) ||
      !TwoDigits(text, 6, 59, parsed.second)) {
    return false;
  }
  time = parsed;
  return true;
}

ScriptFrontend::ScriptFrontend(ScriptSettings settings) : settings_(std::move(settings)) {
  pendingDumps_ = settings_.script.keys.empty() ? settings_.script.dumpsAfter
                                                : settings_.script.keys[0].dumpsBefore;
}

void ScriptFrontend::Present(const ScreenImage& screen) {
  if (!recordingShows_) return;
  const std::string cells(reinterpret_cast<const char*>(screen.cells),
                          static_cast<std::size_t>(videoBytes));
  if (shows_.empty() || shows_.back() != cells) shows_.push_back(cells);
}

std::vector<std::string> ScriptFrontend::TakeShows() {
  std::vector<std::string> shows;
  shows.swap(shows_);
  return shows;
}

void ScriptFrontend::WritePendingDumps() {
  for (; pendingDumps_ > 0; --pendingDumps_) EmitScreenDump();
}

uint64_t ScriptFrontend::DueTime() const {
  return takenAt_ + settings_.script.keys[next_].amount;
}

void ScriptFrontend::Advance(uint64_t ms) {
  if (ms == 0) return;
  clock_ += ms;
  testsWithoutTime_ = 0;
}

void ScriptFrontend::CountSpin() {
  if (++testsWithoutTime_ < spinTests) return;
  testsWithoutTime_ = 0;
  if (typed_ || next_ >= settings_.script.keys.size()) return;
  if (settings_.script.keys[next_].timing == KeyTiming::Wait && clock_ < DueTime()) {
    Advance(DueTime() - clock_);
  }
}

bool ScriptFrontend::TypeIfDue(Moment moment) {
  if (typed_ || next_ >= settings_.script.keys.size()) return false;
  const ScriptKey& key = settings_.script.keys[next_];
  if (moment == Moment::Test) {
    if (key.timing == KeyTiming::Normal) return false;
    if (key.timing == KeyTiming::Wait && clock_ < DueTime()) return false;
    if (key.timing == KeyTiming::Poll && testsSinceTaken_ < key.amount) return false;
  } else if (key.timing == KeyTiming::Wait && clock_ < DueTime()) {
    Advance(DueTime() - clock_);  // a read lets the time pass until the key comes
  }
  waiting_ = key;
  typed_ = true;
  ++next_;
  return true;
}

KeyCode ScriptFrontend::WaitingCode() const {
  if (waiting_.paste.empty()) return waiting_.key;
  return PastedCharacterKey(static_cast<uint8_t>(waiting_.paste[pasteTaken_])).code;
}

void ScriptFrontend::Take(KeyCode& key) {
  key = WaitingCode();
  if (!waiting_.paste.empty()) {
    shiftFlags_ = static_cast<uint8_t>(
        (shiftFlags_ & shiftInsert) |
        PastedCharacterKey(static_cast<uint8_t>(waiting_.paste[pasteTaken_])).shiftFlags);
    if (++pasteTaken_ < waiting_.paste.size()) return;  // the rest of the paste still waits
    pasteTaken_ = 0;
  } else {
    shiftFlags_ = static_cast<uint8_t>((shiftFlags_ & shiftInsert) | waiting_.shift);
    if (key == KeyCode{0, scanIns}) shiftFlags_ ^= shiftInsert;
  }
  typed_ = false;
  takenAt_ = clock_;
  testsSinceTaken_ = 0;
  testsWithoutTime_ = 0;
  const auto& keys = settings_.script.keys;
  pendingDumps_ += next_ < keys.size() ? keys[next_].dumpsBefore : settings_.script.dumpsAfter;
}

bool ScriptFrontend::Read(KeyCode& key) {
  WritePendingDumps();
  if (!typed_ && !TypeIfDue(Moment::Read)) {
    if (settings_.atEnd == ScriptEnd::ExitProgram) return false;
    exhausted_ = true;
    key = escKey;
    return true;
  }
  Take(key);
  return true;
}

bool ScriptFrontend::Waiting(KeyCode& key) {
  ++testsSinceTaken_;
  CountSpin();
  if (!typed_ && !TypeIfDue(Moment::Test)) return false;
  key = WaitingCode();
  return true;
}

bool ScriptFrontend::Paste(std::string* take) {
  if (!typed_ || waiting_.paste.empty()) return false;
  if (take != nullptr) {
    *take = waiting_.paste.substr(pasteTaken_);
    pasteTaken_ = waiting_.paste.size() - 1;
    KeyCode last;
    Take(last);
  }
  return true;
}

bool ScriptFrontend::Idle(int32_t timeoutMs, IdleFunction idle, void* context) {
  if (idle != nullptr) idle(context);
  WritePendingDumps();
  if (typed_) return true;
  if (next_ >= settings_.script.keys.size()) {
    if (settings_.atEnd == ScriptEnd::ExitProgram) ExitProgram(3);
    exhausted_ = true;
    waiting_ = ScriptKey{};
    waiting_.key = escKey;
    typed_ = true;
    return true;
  }
  // An idle wait with a time limit lets that time pass, at least a millisecond, so that a
  // program polling with short or zero limits still comes to a <wait N> key's time.
  const ScriptKey& key = settings_.script.keys[next_];
  const uint64_t limit = std::max<uint64_t>(static_cast<uint64_t>(std::max(timeoutMs, 0)), 1);
  if (key.timing == KeyTiming::Wait && timeoutMs >= 0 && clock_ + limit < DueTime()) {
    Advance(limit);
    return false;
  }
  return TypeIfDue(Moment::Read);
}

bool ScriptFrontend::Sleep(uint32_t ms, bool endOnKey) {
  if (!endOnKey) {
    Advance(ms);
    return false;
  }
  ++testsSinceTaken_;  // the pause's key-waiting test
  if (ms == 0) CountSpin();
  if (typed_ || TypeIfDue(Moment::Test)) return true;
  if (next_ < settings_.script.keys.size() &&
      settings_.script.keys[next_].timing == KeyTiming::Wait && DueTime() <= clock_ + ms) {
    Advance(DueTime() - clock_);
    return TypeIfDue(Moment::Test);
  }
  Advance(ms);
  return false;
}

void ScriptFrontend::Flush() {
  // As a program drains the BIOS buffer: while a key-waiting test finds a key, read it. So a
  // <poll N> key that falls due at one of these tests, or a <wait N> key whose time has passed,
  // was typed ahead and is dropped; a key typed only at a read stays.
  KeyCode discarded;
  while (Waiting(discarded)) Take(discarded);
}

TimeOfDay ScriptFrontend::Time() {
  const TimeOfDay& start = settings_.startTime;
  const uint64_t startMs =
      (static_cast<uint64_t>(start.hour) * 3600 + start.minute * 60u + start.second) * 1000;
  const uint64_t now = (startMs + clock_) % (24ull * 3600 * 1000);
  TimeOfDay time;
  time.hour = static_cast<uint8_t>(now / 3600000);
  time.minute = static_cast<uint8_t>(now / 60000 % 60);
  time.second = static_cast<uint8_t>(now / 1000 % 60);
  time.hundredths = static_cast<uint8_t>(now % 1000 / 10);
  return time;
}

void ScriptFrontend::Shutdown(int) {
  WritePendingDumps();
  EmitScreenDump();
}

}  // namespace platform
