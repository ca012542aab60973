// Writing a whole file so that its previous version survives every failure: the bytes go
// through the platform's file replacement (a temporary file beside it, flushed, then one rename
// over the name), with the previous version kept as the .BAK where asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace editor {

enum class [[nodiscard]] SafeWriteResult : uint8_t{
    Ok = 0,
    CreateFailed = 1,  // the temporary file, the backup or the name could not be taken
    WriteFailed = 2,   // a failed or short write, or a flush failed
    CloseFailed = 3,
    Changed = 4,  // the file at the name is not the one expected: nothing was written
};

// Writes data and then tail as the new content of the DOS file name. With keepBackup the
// previous file stays under its .BAK name. A file with a second hard link is overwritten in
// place (its .BAK, when kept, written first as a copy), so that every name sees it. With expected,
// the file at the name must still be that one (or, where expected.exists is false, no file may be
// there) up to the final step, else Changed and nothing is touched. On any failure before the final
// rename the temporary file is removed and the previous content is still under the name. On success
// written (when given) is the stamp of the file now under the name.
SafeWriteResult SafeWriteFile(std::string_view name, std::string_view data, std::string_view tail,
                              bool keepBackup, const platform::FileStamp* expected = nullptr,
                              platform::FileStamp* written = nullptr);

}  // namespace editor
