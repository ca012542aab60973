// Path names: turning what a user typed into a full DOS path in capitals, shortening a path for
// display and stripping it back to a name. Each operation that needs the current directory has a
// pure form taking it ("...In") and a wrapper over the platform's current drive and directory.
// Paths are kept whole to the length the host allows, so that a project in a deep directory
// works; only what is shown on the screen is shortened (ShortenLeft) and a typed name field
// takes maxTypedName characters.
#pragma once

#include <string>
#include <string_view>

namespace console {

constexpr std::size_t maxPathName = 4095;  // the host's longest path, without its terminator
constexpr std::size_t maxTypedName = 80;   // what a file name field takes

// If text is longer than width: "..." followed by its last width - 2 characters (width + 1 in
// all); otherwise text unchanged.
std::string ShortenLeft(std::string_view text, int width);

// The name in capitals as a full path. currentDirectory is the full DOS path of the current
// directory ("C:\DOCS", or "C:\" at a root). A name starting with a backslash gets the drive in
// front; a name with no colon gets the directory and a backslash; a doubled backslash after the
// colon is made single. "." and ".." are kept. A name that names a drive is only upper-cased.
std::string ExpandPathIn(std::string_view name, std::string_view currentDirectory);
std::string ExpandPath(std::string_view name);

// ExpandPath of the name without the leading current directory and its backslash, when it starts
// with them.
std::string RelativeToCurrentIn(std::string_view name, std::string_view currentDirectory);
std::string RelativeToCurrent(std::string_view name);

// The name in capitals with everything up to the last backslash removed, and then a leading
// drive and colon.
std::string NameOnly(std::string_view name);

// ExpandPath of the name cut after its last backslash or colon (empty when it has neither).
std::string DirectoryPartIn(std::string_view name, std::string_view currentDirectory);
std::string DirectoryPart(std::string_view name);

// The full path in capitals for a typed file name: its drive (or the current one), the current
// directory unless the name starts with a backslash (another drive than the current one counts
// its root as current), the name's characters up to the first blank, control character, double
// quote or one of "+,/;<=>[]|", and defaultExtension (".HLS") when the name has no full stop
// after its last backslash. cutShort is set, and no extension added, when the copy stopped at a
// blank, a double quote or one of those characters, or the name is empty.
std::string CompleteFileNameIn(std::string_view name, std::string_view defaultExtension,
                               std::string_view currentDirectory, bool& cutShort);
std::string CompleteFileName(std::string_view name, std::string_view defaultExtension,
                             bool& cutShort);

}  // namespace console
