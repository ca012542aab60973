// DOS commands through the command processor and the small command-line shell.
#include "console/dos.h"

namespace console {

std::string_view DosErrorText(uint8_t) { return {}; }
void ShowDosError(uint8_t) {}
uint8_t ExecCommand(std::string_view) { return 1; }
uint8_t RunCommand(std::string_view) { return 1; }
void DosShell() {}

}  // namespace console
