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
                              bool keepBackup, const platform::FileStamp* expected,
                              platform::FileStamp* written) {
  platform::FileReplace replace;
  if (platform::BeginReplace(name, keepBackup, replace) != DosError::Ok) {
    return SafeWriteResult::CreateFailed;
  }
  if (expected != nullptr && replace.previous != *expected) {
    platform::AbandonReplace(replace);
    return SafeWriteResult::Changed;
  }
  replace.checkUnchanged = expected != nullptr;
  // A text file with a second hard link is saved in place, so that every name sees the new text.
  replace.inPlace = replace.otherLinks;
  if (!WriteAll(replace.handle, data) || !WriteAll(replace.handle, tail)) {
    platform::AbandonReplace(replace);
    return SafeWriteResult::WriteFailed;
  }
  const DosError finished = platform::FinishReplace(replace);
  // After a failed flush of the directory the new content is under the name all the same.
  if (written != nullptr &&
      (finished == DosError::Ok || replace.failedAt == platform::ReplaceStep::DirectoryFlush)) {
    *written = replace.written;
  }
  if (finished == DosError::Ok) return SafeWriteResult::Ok;
  switch (replace.failedAt) {
    case platform::ReplaceStep::Changed:
      return SafeWriteResult::Changed;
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
