// The component's own file operations: loading a text, and saving it so that the previous
// version of the file survives any failure (new text to a temporary file first, flushed, then
// the old file becomes the backup and the temporary file takes the name).
#include <algorithm>
#include <cstring>

#include "console/path_names.h"
#include "editor/component.h"
#include "editor/safe_write.h"
#include "platform/codepage.h"
#include "platform/platform.h"

namespace editor {

std::string BackupName(std::string_view name) {
  std::size_t last = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' || name[i] == ':' || name[i] == '/') last = i + 1;
  }
  const std::size_t dot = name.find('.', last);
  if (dot == std::string_view::npos) return std::string(name) + ".BAK";
  return std::string(name.substr(0, dot + 1)) + "BAK";
}

void MakeBackup(std::string_view name) {
  platform::FileHandle handle = platform::noFile;
  if (platform::OpenFile(name, platform::OpenMode::Read, handle) != platform::DosError::Ok) return;
  (void)platform::CloseFile(handle);
  const std::string backup = BackupName(name);
  (void)platform::DeleteFile(backup);
  (void)platform::RenameFile(name, backup);
}

uint32_t FromUtf8(uint8_t* bytes, uint32_t length, TextFileFormat& format) {
  std::string_view text(reinterpret_cast<const char*>(bytes), length);
  if (!platform::IsUtf8Text(text)) return length;
  const bool mark =
      text.substr(0, platform::utf8ByteOrderMark.size()) == platform::utf8ByteOrderMark;
  if (mark) text.remove_prefix(platform::utf8ByteOrderMark.size());
  std::string converted;
  if (platform::Cp437FromUtf8(text, converted).status != platform::Utf8Status::Ok) {
    format.unconverted = true;  // kept as it is, so that a save gives every byte back
    return length;
  }
  format.utf8 = true;
  format.byteOrderMark = mark;
  std::copy(converted.begin(), converted.end(), bytes);  // never longer than the UTF-8
  return static_cast<uint32_t>(converted.size());
}

std::string ToFileBytes(std::string_view text, const TextFileFormat& format, bool wholeFile) {
  if (!format.utf8) return std::string(text);
  return std::string(wholeFile && format.byteOrderMark ? platform::utf8ByteOrderMark : "") +
         platform::Utf8FromCp437Text(text);
}

LoadResult LoadText(EditorControl& control, std::string_view name) {
  bool cutShort = false;
  const std::string full =
      console::CompleteFileName(name, control.settings->defaultExtension.data(), cutShort);
  ForgetShownWindow();
  const std::size_t n = full.size() < fileNameBytes - 1 ? full.size() : fileNameBytes - 1;
  std::memcpy(control.fileName, full.data(), n);
  control.fileName[n] = 0;

  platform::FileHandle handle = platform::noFile;
  if (platform::OpenFile(control.fileName, platform::OpenMode::Read, handle) !=
      platform::DosError::Ok) {
    control.textLength = 0;
    control.textStart[0] = 0;
    control.fileFormat = TextFileFormat{};   // a new file is written as DOS writes text files
    control.loaded = platform::FileStamp{};  // no file was there
    return LoadResult::CannotOpen;
  }
  platform::FileStamp stamp;
  (void)platform::StampOpenFile(handle, stamp);
  uint32_t size = 0;
  if (platform::FileSize(handle, size) != platform::DosError::Ok || size > control.capacity) {
    (void)platform::CloseFile(handle);
    return size > control.capacity ? LoadResult::TooBig : LoadResult::CannotOpen;
  }
  uint32_t got = 0;
  const platform::DosError read = platform::ReadFile(handle, control.textStart, size, got);
  (void)platform::CloseFile(handle);
  if (read != platform::DosError::Ok) {
    control.textLength = 0;
    control.textStart[0] = 0;
    control.fileFormat = TextFileFormat{};
    return LoadResult::CannotOpen;
  }
  // The first ^Z among the last 512 bytes ends the text; a file without one is saved without.
  uint32_t length = got;
  const uint32_t from = got > 512 ? got - 512 : 0;
  control.fileFormat = TextFileFormat{};
  control.fileFormat.endMark = false;
  for (uint32_t i = from; i < got; ++i) {
    if (control.textStart[i] == 0x1A) {
      length = i;
      control.fileFormat.endMark = true;
      break;
    }
  }
  control.loaded = stamp;
  length = FromUtf8(control.textStart, length, control.fileFormat);
  control.textLength = static_cast<uint16_t>(length);
  control.textStart[length] = 0;
  return LoadResult::Ok;
}

SaveResult SaveText(EditorControl& control, bool backup, bool overwriteChanged) {
  // The text in the file's encoding, and one ^Z when the file had one.
  const std::string_view text(reinterpret_cast<const char*>(control.textStart), control.textLength);
  platform::FileStamp stamp;
  const SafeWriteResult written =
      SafeWriteFile(control.fileName, ToFileBytes(text, control.fileFormat, true),
                    control.fileFormat.endMark ? "\x1A" : "", backup,
                    overwriteChanged ? nullptr : &control.loaded, &stamp);
  if (stamp.exists) control.loaded = stamp;  // the new content is under the name
  switch (written) {
    case SafeWriteResult::Ok:
      control.changeFlags = static_cast<uint16_t>(control.changeFlags & ~changeModified);
      return SaveResult::Ok;
    case SafeWriteResult::Changed:
      return SaveResult::Changed;
    case SafeWriteResult::CreateFailed:
      return SaveResult::CreateFailed;
    case SafeWriteResult::WriteFailed:
      return SaveResult::WriteFailed;
    case SafeWriteResult::CloseFailed:
      return SaveResult::CloseFailed;
  }
  return SaveResult::WriteFailed;
}

}  // namespace editor
