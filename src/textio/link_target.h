// The file a name stands for when the name is a symbolic link.
#pragma once

#include <filesystem>

namespace kestra {

// path itself, or, when it is a symbolic link, what the link points at, and so on through a
// chain of links; a relative link is taken from the directory that holds it. A dangling link
// gives the name it points at. error is set to ELOOP after 40 links, otherwise left alone.
std::filesystem::path FollowLinks(const std::filesystem::path& path, int& error);

// As FollowLinks, but a link is followed only where the kernel would follow it under
// fs.protected_symlinks (platform::MayFollowLink): the first link that may not be followed is
// returned in refused, and the chain stops there.
std::filesystem::path FollowLinksAsTheKernel(const std::filesystem::path& path, int& error,
                                             std::filesystem::path& refused);

}  // namespace kestra
