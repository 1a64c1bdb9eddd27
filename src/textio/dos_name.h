// File names as MS-DOS sees them: a backslash separates directories and names ignore case.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestra {

// The environment variable that maps a DOS drive to a host directory: KESTRA_DRIVE_C for
// drive C: (the letter in upper case).
std::string DriveVariable(char letter);

// Thrown by ResolveDosName for a name on a drive that no environment variable maps.
class UnmappedDrive : public std::runtime_error {
 public:
  explicit UnmappedDrive(char letter);
};

// Resolves name (relative to directory unless it starts with "/" or "\", or with a drive
// letter and ":") component by component: a component that exists as written is taken;
// otherwise the first entry of its directory, in byte order, that equals it ignoring ASCII
// case; otherwise it stays as written, so that a new file gets the name as written.
// A name that begins with a drive ("C:\WILDCAT\NEWUP.BBS", "C:NEWUP.BBS") resolves inside the
// directory that DriveVariable names, "C:" alone being its root; that directory is taken as
// written (relative to directory when it is relative). Throws UnmappedDrive when the variable
// is unset or empty. ".." goes back over the name before it; at a drive's root it stays there,
// so no name leaves the drive's directory. Where the file system matches names the DOS way
// itself (Windows), the names are taken as written, and a drive letter is the system's own
// unless its variable is set. The name's bytes name the file as platform::PathOfDosName says.
std::filesystem::path ResolveDosName(const std::filesystem::path& directory, std::string_view name);

// True when name (one name, no directory) is one that DOS and Windows keep for a device: CON,
// PRN, AUX, NUL, COM1 to COM9 or LPT1 to LPT9, in any case, with or without an extension.
bool IsReservedDeviceName(std::string_view name);

// True when a and b are equal but for the case of ASCII letters, as DOS compares names.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// A resolved path as the sysop would type it in the working directory: the system's separator
// between its names ("\" on Windows), its names in the bytes DOS names are written in
// (platform::DosNameOfPath), and without the leading "./" (".\") that resolving relative to
// "." gives.
std::string HostFileName(const std::filesystem::path& resolved);

}  // namespace kestra
