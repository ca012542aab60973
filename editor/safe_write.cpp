// Safe whole-file writes for saves and block files.
#include "editor/safe_write.h"

#include "platform/platform.h"

namespace editor {
namespace {

using platform::DosError;

// Empty bytes succeed without a platform call, so an empty tail costs nothing. A short write that
// still reports Ok is caught by comparing written with the size.
bool WriteAll(platform::FileHandle handle, std::string_view bytes) {
  if (bytes.empty()) return true;
  uint32_t written = 0;
  const DosError error =
      platform::WriteFile(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
  return error == DosError::Ok && written == bytes.size();
}

}  // namespace

SafeWriteResult SafeWriteFile(std::string_view name, std::string_view data, std::string_view tail,
                              bool keepBackup) {
  platform::FileReplace replace;
  if (platform::BeginReplace(name, keepBackup, replace) != DosError::Ok) {
    return SafeWriteResult::CreateFailed;
  }
  // The tail is tried only after data went out whole. Either failure drops the replacement before
  // anything takes the name.
  if (!WriteAll(replace.handle, data) || !WriteAll(replace.handle, tail)) {
    platform::AbandonReplace(replace);
    return SafeWriteResult::WriteFailed;
  }
  if (platform::FinishReplace(replace) == DosError::Ok) return SafeWriteResult::Ok;
  // failedAt is read only after FinishReplace failed. WriteBlockCommand answers CreateFailed by
  // asking for another name, while other failures end it.
  switch (replace.failedAt) {
    case platform::ReplaceStep::Close:
      return SafeWriteResult::CloseFailed;
    case platform::ReplaceStep::Backup:
    case platform::ReplaceStep::Rename:
      return SafeWriteResult::CreateFailed;
    default:
      return SafeWriteResult::WriteFailed;  // a flush, of the file or of its directory
  }
}

}  // namespace editor
