// MS-DOS style name matching on a case-sensitive file system.
#include "textio/dos_name.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "base/platform.h"

namespace kestra {

namespace {

char UpperAscii(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A')) : byte;
}

bool IsDriveLetter(char byte) {
  const char upper = UpperAscii(byte);
  return upper >= 'A' && upper <= 'Z';
}

// A dangling symbolic link exists too: it is the name asked for.
bool Exists(const std::filesystem::path& path) {
  // The status of the link itself is asked for, not of its target. A failed query counts as not
  // existing, which sends the caller on to the search by case.
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() !=
             std::filesystem::file_type::not_found &&
         !error;
}

// Several entries may differ in case alone and a directory lists them in no fixed order, so the
// smallest in byte order is taken: of "Readme.txt" and "README.TXT" it is "README.TXT". A
// directory that cannot be read gives no match.
std::optional<std::string> FindIgnoringCase(const std::filesystem::path& directory,
                                            std::string_view component) {
  std::error_code error;
  std::filesystem::directory_iterator entries(directory.empty() ? "." : directory, error);
  std::optional<std::string> best;
  for (const std::filesystem::directory_iterator end; !error && entries != end;
       entries.increment(error)) {
    const std::string entryName = platform::DosNameOfPath(entries->path().filename());
    if (EqualIgnoringAsciiCase(entryName, component) && (!best || entryName < *best)) {
      best = entryName;
    }
  }
  return best;
}

}  // namespace

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
    if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

std::string DriveVariable(char letter) { return std::string("KESTRA_DRIVE_") + UpperAscii(letter); }

UnmappedDrive::UnmappedDrive(char letter)
    : std::runtime_error(std::string("drive ") + UpperAscii(letter) +
                         ": has no host directory: set " + DriveVariable(letter)) {}

// Walks the name one component at a time, looking each up in the directory found so far. A
// component without a match keeps its spelling, so a file about to be created gets the name as
// given. An empty name yields the starting directory.
std::filesystem::path ResolveDosName(const std::filesystem::path& directory,
                                     std::string_view name) {
  const bool onDrive = name.size() >= 2 && IsDriveLetter(name[0]) && name[1] == ':';
  const char* root = onDrive ? std::getenv(DriveVariable(name[0]).c_str()) : nullptr;
  // A variable set to nothing counts as not set.
  const bool mapped = root != nullptr && *root != '\0';
  // The file system matches names the DOS way itself and has drives of its own: a drive is
  // mapped only when its variable is set.
  constexpr bool kMatchedBySystem = platform::kFileNamesIgnoreCase;
  if (kMatchedBySystem && !mapped) return directory / platform::PathOfDosName(name);
  std::filesystem::path result = directory;
  size_t start = 0;
  if (onDrive) {
    if (!mapped) throw UnmappedDrive(name[0]);
    // An absolute root replaces the run's directory here, a relative one lies below it. "C:X" and
    // "C:\X" both start at this root, as the separator merely adds an empty component.
    result = directory / root;
    start = 2;
  } else if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    result = "/";
    start = 1;
  }
  // The names taken below the start, so that ".." goes back over one of them; at a drive's
  // root it stays there, as on DOS, and no name leaves the drive's directory.
  int depth = 0;
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    const std::string_view component = name.substr(start, stop - start);
    start = stop + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      if (depth > 0) {
        // Goes back by the text of the path: "A\..\B" ends beside A even when A is missing or a
        // link to elsewhere.
        result = result.parent_path();
        --depth;
        continue;
      }
      // Without a drive the ".." falls through and is appended, so a name may leave the run's
      // directory. It does not add to depth, so in "..\..\X" the second is appended too instead of
      // cancelling the first.
      if (onDrive) continue;
    }
    std::string chosen(component);
    // The exact spelling wins over other matches and spares reading the directory.
    if (!kMatchedBySystem && component != ".." && !Exists(result / chosen)) {
      if (std::optional<std::string> match = FindIgnoringCase(result, component)) chosen = *match;
    }
    result /= platform::PathOfDosName(chosen);
    if (component != "..") ++depth;
  }
  return result;
}

// The extension does not count: "nul.txt" and "COM1.LOG" are reserved, while "COM0" and "COM10"
// are not.
bool IsReservedDeviceName(std::string_view name) {
  const std::string_view base = name.substr(0, name.find('.'));
  static constexpr std::string_view kDevices[] = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view device : kDevices) {
    if (EqualIgnoringAsciiCase(base, device)) return true;
  }
  return base.size() == 4 && base[3] >= '1' && base[3] <= '9' &&
         (EqualIgnoringAsciiCase(base.substr(0, 3), "COM") ||
          EqualIgnoringAsciiCase(base.substr(0, 3), "LPT"));
}

// Drops one leading "." component, so a run in "." reports "A.TXT" rather than "./A.TXT"; a path
// starting with ".." is left whole. The copy is needed because make_preferred changes the path it
// is called on.
std::string HostFileName(const std::filesystem::path& resolved) {
  std::filesystem::path native = resolved;
  std::string text = platform::DosNameOfPath(native.make_preferred());
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  if (text.size() >= 2 && text[0] == '.' && text[1] == kSeparator) text.erase(0, 2);
  return text;
}

}  // namespace kestra
