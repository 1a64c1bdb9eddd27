// The file a name stands for when the name is a symbolic link.
#pragma once

#include <filesystem>

namespace kestra {

// path itself, or, when it is a symbolic link, what the link points at, and so on through a
// chain of links; a relative link is taken from the directory that holds it. A dangling link
// gives the name it points at. error is set to ELOOP after 40 links, otherwise left alone.
std::filesystem::path FollowLinks(const std::filesystem::path& path, int& error);

}  // namespace kestra
