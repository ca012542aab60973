// Terminal front end (placeholder until the real one lands): reports that no terminal is usable.
#include "platform/frontend.h"

namespace platform {

Frontend* MakeTerminalFrontend(std::string& error) {
  error = "no terminal front end";
  return nullptr;
}

}  // namespace platform
