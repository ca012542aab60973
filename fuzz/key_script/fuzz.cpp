// Key scripts come from users' files: parsing any bytes must end cleanly, a script that parses
// must play through the front end without fault, and each parsed key's notation must give the
// key back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/key_script.h"
#include "platform/keys.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  platform::KeyScript script;
  std::string error;
  if (!platform::ParseKeyScript(text, script, error)) {
    if (error.rfind("key script: ", 0) != 0) std::abort();
    return 0;
  }
  for (const platform::ScriptKey& key : script.keys) {
    const std::string notation = platform::KeyNotation(key.key);
    if (notation.empty()) continue;  // a byte without a name of its own (Ctrl-[ is Esc's byte)
    platform::KeyScript again;
    if (!platform::ParseKeyScript(notation, again, error) || again.keys.size() != 1 ||
        again.keys[0].key.character != key.key.character) {
      std::abort();
    }
  }
  if (!platform::StartScript(text, platform::ScriptEnd::ReturnEsc, error)) std::abort();
  // Play it with the three kinds of keyboard use mixed.
  for (std::size_t i = 0; i < script.keys.size() + 2; ++i) {
    switch (i % 4) {
      case 0:
        (void)platform::KeyWaiting();
        break;
      case 1:
        (void)platform::Pause(40);
        break;
      case 2:
        (void)platform::IdleWait(25, nullptr, nullptr);
        break;
      default:
        break;
    }
    (void)platform::ReadKey();
  }
  if (!platform::InputEnded()) std::abort();
  (void)platform::TakeScriptDumps();
  return 0;
}
