// Operations that the platform's own modules share with each other and nothing above uses.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform {

// True when a and b differ at most in the case of ASCII letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

// Host names are UTF-8; a DOS program sees them in code page 437. A name that does not convert
// (not UTF-8, or a character the code page lacks) is shown byte for byte.
std::string HostNameToCp437(std::string_view utf8);

// The short DOS alias of a host entry whose name a DOS name cannot spell.
struct NameAlias {
  std::string hostName;  // the entry's name on the host disk
  std::string alias;     // "MYFILE~1.HLS": at most six letters of the stem, ~N, the extension
};

// The aliases of the entries of one directory, given all their names: every name DosCanSpell
// refuses gets the first ~N (from 1, names taken in byte order) that no other entry of the
// directory already spells, ignoring case, and that no bound alias holds. A name with a bound
// alias keeps it. The same names and bound aliases always give the same aliases.
std::vector<NameAlias> DirectoryAliases(std::vector<std::string> names,
                                        const std::vector<NameAlias>& bound = {});
// Forgets the aliases handed out so far (at every start).
void ForgetIssuedAliases();
// DirectoryAliases of the host directory's entries, remembered for IssuedHostName.
std::vector<NameAlias> AliasesIn(const std::string& directory, std::vector<std::string> names);
// The host name the alias dosName was handed out for in the host directory during this run;
// false when it was not handed out there.
bool BoundHostName(const std::string& directory, std::string_view dosName, std::string& hostName);
// For a new name in the host directory: the host name a name given on the command line stands
// for (a new name as given, its case kept), or, for the stem of a given name that is not UTF-8
// with another extension, its host stem (bytes as given) with the extension in lower case.
// False when none was given.
bool GivenHostName(const std::string& directory, std::string_view dosName, std::string& hostName);
// For a new name in the host directory: the host name an alias handed out for it stands for,
// or, for the alias stem with another extension, that host name's stem with the extension in
// lower case ("MYNOTE~1.BAK" for "my notes.hls" is "my notes.bak"). False when none was.
bool IssuedHostName(const std::string& directory, std::string_view dosName, std::string& hostName);
// The alias of the entry name in the host directory; false when there is no such entry or it
// needs none.
bool AliasOf(const std::string& directory, std::string_view name, std::string& alias);

// Closes every file this layer holds open and the printer stream (at program end).
void CloseAllFiles();
// File fault settings and the printer back to their start state (at every start).
void ResetDevices();
// No file fault, call count 0.
void ResetFileFaults();

// Counts one file operation for fault injection and tells which fault it is to meet; the second
// gives the error a fault means for an operation that is not a write (false: none).
FaultKind CountFileCall();
bool FaultAsError(FaultKind kind, DosError& error);
// The DOS error for a host errno, remembered for LastErrorText.
DosError ErrorFromErrno(int number);

// The names of one host directory, read at most once for all the lookups of one operation.
struct HostListing {
  bool read = false;
  std::vector<std::string> names;
};
// The host directory and the entry a DOS file name stands for: entry is the exact host name
// when one matches (exists true, entryInfo its status, a symbolic link not followed), else the
// name in lower case as it would be created. The directory is resolved as HostPath does; the
// last component by exact-case probes first, the listing only when they find nothing.
DosError LocateEntry(std::string_view dosName, HostListing& listing, std::string& directory,
                     std::string& entry, bool& exists, struct stat& entryInfo);
// The entry of directory matching hostName without regard to case, under the same rule (an
// exact match wins, then the lower-case name, then the first in name order).
bool FindEntry(const std::string& directory, std::string_view hostName, HostListing& listing,
               std::string& found);
// Takes a host descriptor into a DOS handle (TooManyOpenFiles when none is free: fd is then
// left open); the descriptor behind a handle (-1 for none); frees a handle without closing.
DosError AdoptHostFile(int fd, FileHandle& handle);
int HostDescriptor(FileHandle handle);
void ReleaseHandle(FileHandle handle);

// Hands the terminal to a child program (held output is written first) and takes it back.
void SuspendFrontend();
void ResumeFrontend();
// True while the terminal front end owns the screen (nothing else may write to it).
bool TerminalOwnsScreen();

}  // namespace platform
