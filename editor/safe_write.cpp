// Safe whole-file writes for saves and block files.
#include "editor/safe_write.h"

#include "editor/editor.h"
#include "platform/platform.h"

namespace editor {
namespace {

using platform::DosError;

bool WriteAll(platform::FileHandle handle, std::string_view bytes) {
  if (bytes.empty()) return true;
  uint32_t written = 0;
  const DosError e =
      platform::WriteFile(handle, bytes.data(), static_cast<uint32_t>(bytes.size()), written);
  return e == DosError::Ok && written == bytes.size();
}

}  // namespace

std::string TemporaryName(std::string_view name) {
  std::string backup = BackupName(name);
  return backup.substr(0, backup.size() - 3) + "$$$";
}

SafeWriteResult SafeWriteFile(std::string_view name, std::string_view data, std::string_view tail,
                              bool keepBackup) {
  const std::string temp = TemporaryName(name);
  const std::string backup = BackupName(name);

  // Creating truncates a temporary file left over from an interrupted write.
  platform::FileHandle handle = platform::noFile;
  if (platform::CreateFile(temp, handle) != DosError::Ok) return SafeWriteResult::CreateFailed;
  if (!WriteAll(handle, data) || !WriteAll(handle, tail) ||
      platform::FlushFile(handle) != DosError::Ok) {
    (void)platform::CloseFile(handle);
    (void)platform::DeleteFile(temp);
    return SafeWriteResult::WriteFailed;
  }
  if (platform::CloseFile(handle) != DosError::Ok) {
    (void)platform::DeleteFile(temp);
    return SafeWriteResult::CloseFailed;
  }

  // Does the name exist, and may it be written? A protected file is not replaced.
  bool exists = false;
  const DosError probe = platform::OpenFile(name, platform::OpenMode::Write, handle);
  if (probe == DosError::Ok) {
    exists = true;
    (void)platform::CloseFile(handle);
  } else if (probe != DosError::FileNotFound) {
    (void)platform::DeleteFile(temp);
    return SafeWriteResult::CreateFailed;
  }
  if (exists) {
    (void)platform::DeleteFile(backup);
    if (platform::RenameFile(name, backup) != DosError::Ok) {
      (void)platform::DeleteFile(temp);
      return SafeWriteResult::CreateFailed;
    }
  }
  if (platform::RenameFile(temp, name) != DosError::Ok) {
    if (exists) (void)platform::RenameFile(backup, name);
    (void)platform::DeleteFile(temp);
    return SafeWriteResult::CreateFailed;
  }
  if (exists && !keepBackup) (void)platform::DeleteFile(backup);
  return SafeWriteResult::Ok;
}

}  // namespace editor
