// Following symbolic links by name.
#include "textio/link_target.h"

#include <cerrno>
#include <system_error>


namespace kestra {

namespace {

constexpr int kMostLinks = 40;  // as the kernel allows when it follows them itself

}  // namespace

std::filesystem::path FollowLinks(const std::filesystem::path& path, int& error) {
  std::filesystem::path at = path;
  for (int links = 0;; ++links) {
    std::error_code status;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, status)) || status) {
      return at;
    }
    if (links == kMostLinks) {
      error = ELOOP;
      return at;
    }
    const std::filesystem::path target = std::filesystem::read_symlink(at, status);
    if (status) return at;
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
}

}  // namespace kestra
