// File names as MS-DOS sees them: a backslash separates directories and names ignore case.
#pragma once

#include <filesystem>
#include <string_view>

namespace kestra {

// Resolves name (relative to directory unless it starts with "/" or "\") component by
// component: a component that exists as written is taken; otherwise the first entry of its
// directory, in byte order, that equals it ignoring ASCII case; otherwise it stays as written,
// so that a new file gets the name as written.
std::filesystem::path ResolveDosName(const std::filesystem::path& directory,
                                     std::string_view name);

}  // namespace kestra
