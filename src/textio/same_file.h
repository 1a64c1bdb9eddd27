// Whether two names of the run would be one file, as a check before a file is replaced.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestra {

// True when first and second, names relative to directory matched the DOS way (textio/
// dos_name.h), are one file: the same file on disk (links followed), or the same name, ignoring
// ASCII case, in the same directory, whether or not the files exist yet.
bool NameOneFile(const std::filesystem::path& directory, std::string_view first,
                 std::string_view second);

}  // namespace kestra
