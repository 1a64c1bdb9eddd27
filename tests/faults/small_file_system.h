// Fault tests: a small tmpfs mounted for one test (root only), unmounted at the end, and filled
// up to the room a test wants left.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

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

// Fills the file system that holds directory until it has free pages left (of 4 KiB).
inline void FillUpTo(const std::filesystem::path& directory, unsigned long pages) {
  struct statvfs room = {};
  ASSERT_EQ(statvfs(directory.c_str(), &room), 0);
  ASSERT_EQ(room.f_bsize, 4096u);
  ASSERT_GE(room.f_bavail, pages);
  const int fd = open((directory / "FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::string page(4096, 'f');
  for (unsigned long i = 0; i < room.f_bavail - pages; ++i) {
    ASSERT_EQ(write(fd, page.data(), page.size()), 4096);
  }
  close(fd);
}

}  // namespace kestra::faults
