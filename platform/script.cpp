// The headless front end: typing keys from a key script at the moments the notation gives.
#include "platform/script.h"

#include "platform/keys.h"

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

void ScriptFrontend::WritePendingDumps() {
  for (; pendingDumps_ > 0; --pendingDumps_) EmitScreenDump();
}

uint64_t ScriptFrontend::DueTime() const {
  return takenAt_ + settings_.script.keys[next_].amount;
}

bool ScriptFrontend::TypeIfDue(Moment moment) {
  if (typed_ || next_ >= settings_.script.keys.size()) return false;
  const ScriptKey& key = settings_.script.keys[next_];
  if (moment == Moment::Test) {
    if (key.timing == KeyTiming::Normal) return false;
    if (key.timing == KeyTiming::Wait && clock_ < DueTime()) return false;
    if (key.timing == KeyTiming::Poll && testsSinceTaken_ < key.amount) return false;
  } else if (key.timing == KeyTiming::Wait && clock_ < DueTime()) {
    clock_ = DueTime();  // a read lets the time pass until the key comes
  }
  waiting_ = key;
  typed_ = true;
  ++next_;
  return true;
}

void ScriptFrontend::Take(KeyCode& key) {
  key = waiting_.key;
  shiftFlags_ = static_cast<uint8_t>((shiftFlags_ & shiftInsert) | waiting_.shift);
  if (key == KeyCode{0, 82}) shiftFlags_ ^= shiftInsert;
  typed_ = false;
  takenAt_ = clock_;
  testsSinceTaken_ = 0;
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
  if (!typed_ && !TypeIfDue(Moment::Test)) return false;
  key = waiting_.key;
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
  const ScriptKey& key = settings_.script.keys[next_];
  if (key.timing == KeyTiming::Wait && timeoutMs >= 0 &&
      clock_ + static_cast<uint64_t>(timeoutMs) < DueTime()) {
    clock_ += static_cast<uint64_t>(timeoutMs);
    return false;
  }
  return TypeIfDue(Moment::Read);
}

bool ScriptFrontend::Sleep(uint32_t ms, bool endOnKey) {
  if (!endOnKey) {
    clock_ += ms;
    return false;
  }
  ++testsSinceTaken_;  // the pause's key-waiting test
  if (typed_ || TypeIfDue(Moment::Test)) return true;
  if (next_ < settings_.script.keys.size() &&
      settings_.script.keys[next_].timing == KeyTiming::Wait && DueTime() <= clock_ + ms) {
    clock_ = DueTime();
    return TypeIfDue(Moment::Test);
  }
  clock_ += ms;
  return false;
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
