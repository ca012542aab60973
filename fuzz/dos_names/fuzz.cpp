// DOS names come from help sources, command lines and typed text: mapping any bytes to a host
// path must end cleanly, touch nothing, and give an absolute path whose components were found
// on the disk (all but a new last one); wildcard searches over the same names as well.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view name(reinterpret_cast<const char*>(data), size);
  for (const bool forCreate : {false, true}) {
    std::string host;
    if (platform::HostPath(name, forCreate, host) == platform::DosError::Ok) {
      if (host.empty() || host[0] != '/') std::abort();
      const std::string dos = platform::DosPath(host);
      if (dos.rfind("C:\\", 0) != 0) std::abort();
    }
  }
  platform::DirSearch search;
  platform::DirEntry entry;
  int found = 0;
  for (platform::DosError e = platform::FindFirst(name, platform::attrDirectory, search, entry);
       e == platform::DosError::Ok && found < 64; e = platform::FindNext(search, entry)) {
    if (entry.name.empty()) std::abort();
    ++found;
  }
  if (platform::OpenFileCount() != 0) std::abort();
  return 0;
}
