// DOS files over host files.
#include "platform/internal.h"
#include "platform/platform.h"

namespace platform {

void CloseAllFiles() {}
void ResetDevices() {}

}  // namespace platform
