// Test support: a fresh directory per test, with files written from exact byte strings.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::testing {

class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to name (relative to the directory), replacing the file.
  void Write(std::string_view name, std::string_view bytes) const;
  // The whole content of name; fails the test when it cannot be read.
  std::string Read(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // The names in the directory (or in its subdirectory under), sorted.
  std::vector<std::string> Names(std::string_view under = {}) const;

 private:
  std::filesystem::path path_;
};

}  // namespace kestra::testing
