// Fault tests: a small tmpfs mounted for one test (root only), unmounted at the end.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

namespace kestra::faults {

class SmallFileSystem {
 public:
  // Mounts a tmpfs of size (as mount's size option takes it, "128k") on where, which is made.
  explicit SmallFileSystem(const std::filesystem::path& where, const std::string& size = "128k")
      : where_(where) {
    std::filesystem::create_directory(where_);
    mounted_ = mount("tmpfs", where_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallFileSystem() {
    if (mounted_) umount2(where_.c_str(), MNT_DETACH);
  }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
};

}  // namespace kestra::faults
