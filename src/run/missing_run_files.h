// The cause told when kestra runs in a directory that is not a BBS's: neither of its two files
// is there.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestra {

// When directory holds neither KESTRA.DAT nor KESTRA.EXC (in any letter case), the cause that
// names it, for example "no KESTRA.DAT or KESTRA.EXC in '/home/bbs': run kestra in its
// directory"; otherwise nothing.
std::optional<std::string> MissingRunFilesCause(const std::filesystem::path& directory);

}  // namespace kestra
