// Writing a whole file so that its previous version survives every failure: the new bytes go to
// a temporary file beside it and are flushed to the disk; only then does the old file become the
// backup and the temporary file take the name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace editor {

enum class [[nodiscard]] SafeWriteResult : uint8_t{
    Ok = 0,
    CreateFailed = 1,  // the temporary file, or the name, could not be taken
    WriteFailed = 2,   // a failed or short write, or the flush failed
    CloseFailed = 3,
};

// The temporary name beside a file: its extension replaced by $$$ (or .$$$ appended).
std::string TemporaryName(std::string_view name);

// Writes data and then tail as the new content of the DOS file name. With keepBackup the
// previous file stays under its .BAK name; otherwise that copy is removed at the end. On any
// failure the temporary file is removed and the previous content is still under the name (or,
// when even the way back failed, under the .BAK name).
SafeWriteResult SafeWriteFile(std::string_view name, std::string_view data, std::string_view tail,
                              bool keepBackup);

}  // namespace editor
