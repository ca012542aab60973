// Signal handling for the terminal front end: the terminal is restored from async-signal-safe
// handlers on every signal that ends or stops the program, and set up again when it continues.
// Handlers only write precomputed bytes, set terminal modes and flag work for the main loop.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// Installs the handlers for the terminal open as ttyFd. saved/raw are struct termios values
// (passed as bytes so that no POSIX type shows here): saved is put back on a stop or an end,
// raw again on continuing. restore and setup are the bytes written at those moments.
// INT, TERM, HUP, QUIT: restore, then die by the signal. SEGV, BUS, FPE, ILL, ABRT: restore,
// then the signal's previous action. TSTP: restore, stop, then set up again and flag a redraw.
// CONT (after a stop from elsewhere): set up again, flag a redraw. WINCH: flag a resize.
void InstallTerminalSignals(int ttyFd, const void* saved, const void* raw, std::size_t termiosSize,
                            std::string_view restore, std::string_view setup);
// Puts back the actions that were there before InstallTerminalSignals.
void RemoveTerminalSignals();

// The bytes a handler writes instead of restore while the program shows text on the normal
// screen (after a child run): leaving the alternate screen there would move the cursor back.
void SetNormalScreenRestore(std::string_view restore);
// Whether the program is on the normal screen now (see SetNormalScreenRestore).
void SetOnNormalScreen(bool onNormal);

// While a child program has the terminal, INT and QUIT are left to the child, and a stop or a
// continue does not touch the terminal.
void SetChildRunning(bool running);

// The read end of a pipe that becomes readable when a flag below is set (for poll()).
int SignalWakeDescriptor();
// Empties that pipe.
void DrainSignalWake();
// Each returns true once after its event happened.
bool TakeResized();
bool TakeResumed();

// Temporary files that a signal ending the program (INT, TERM, HUP, QUIT) removes first, so that
// an interrupted write leaves nothing behind. The path is copied into a fixed slot (at most
// removablePathBytes - 1 bytes); the handlers only unlink what the slots hold. Without the
// terminal's handlers, handlers that only remove the files and then die by the signal are put
// in for those signals whose action is the default. Returns the slot, or -1 when none is free.
constexpr std::size_t removablePathBytes = 4096;
int RemoveOnSignal(std::string_view hostPath);
// Frees a slot (the file was renamed into place or removed).
void ForgetRemoveOnSignal(int slot);
// Removes the files of every slot now and frees them (an exit path that is not a signal).
void RemovePendingFiles();

}  // namespace platform
