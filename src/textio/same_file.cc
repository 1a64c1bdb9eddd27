// Telling whether two names are one file.
#include "textio/same_file.h"

#include <string>
#include <system_error>

#include "base/platform.h"
#include "textio/dos_name.h"
#include "textio/link_target.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

bool SameDirectory(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::exists(a, error) && fs::exists(b, error)) return fs::equivalent(a, b, error) && !error;
  return a.lexically_normal() == b.lexically_normal();
}

// The same name in the same directory, as MS-DOS would see them.
bool SameName(const fs::path& a, const fs::path& b) {
  return EqualIgnoringAsciiCase(platform::DosNameOfPath(a.filename()),
                                platform::DosNameOfPath(b.filename())) &&
         SameDirectory(a.parent_path(), b.parent_path());
}

}  // namespace

bool NameOneFile(const fs::path& directory, std::string_view first, std::string_view second) {
  fs::path named[2];
  try {
    named[0] = ResolveDosName(directory, first);
    named[1] = ResolveDosName(directory, second);
  } catch (const UnmappedDrive&) {
    return false;  // no file yet: opening it fails and names the drive's variable
  }
  int loop = 0;
  const fs::path files[2] = {FollowLinks(named[0], loop), FollowLinks(named[1], loop)};
  std::error_code error;
  if (fs::exists(files[0], error) && fs::exists(files[1], error) &&
      fs::equivalent(files[0], files[1], error) && !error) {
    return true;
  }
  return SameName(named[0], named[1]) || SameName(files[0], files[1]);
}

}  // namespace kestra
