// Telling that the run's directory holds neither of its files.
#include "run/missing_run_files.h"

#include <system_error>

#include "base/file_names.h"
#include "textio/dos_name.h"

namespace kestra {

namespace fs = std::filesystem;

std::optional<std::string> MissingRunFilesCause(const fs::path& directory) {
  std::error_code error;
  for (const std::string_view name : {kConfigurationFileName, kExclusionFileName}) {
    // A failed look ends the search just as a found file does: unless both names are surely
    // absent, nothing is returned and TakeExit keeps the failure's own cause.
    if (fs::exists(ResolveDosName(directory, name), error) || error) return std::nullopt;
  }
  fs::path whole = fs::absolute(directory, error).lexically_normal();
  if (error) whole = directory;
  // "/home/bbs/." normalizes to "/home/bbs/", which has no file name; its parent path drops the
  // slash. A bare root has no relative path and stays whole.
  if (whole.has_relative_path() && !whole.has_filename()) whole = whole.parent_path();
  return "no " + std::string(kConfigurationFileName) + " or " + std::string(kExclusionFileName) +
         " in '" + HostFileName(whole) + "': run kestra in its directory";
}

}  // namespace kestra
