// Test support: scratch directories.
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace kestra::testing {

// Makes a directory of its own under the system's temporary directory and removes it with
// everything in it on destruction. Between the two, names are resolved against path_ and files are
// written and read as raw bytes. A failed creation, write or read is recorded as a non-fatal test
// failure, so the test carries on after it.
ScratchDirectory::ScratchDirectory() {
  // A new directory under a random name; creating it fails when the name is taken.
  std::random_device seed;
  std::mt19937_64 names(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = std::filesystem::temp_directory_path() /
                                            ("kestra-test-" + std::to_string(names() % 1000000007));
    std::error_code error;
    if (std::filesystem::create_directory(candidate, error)) {
      path_ = candidate;
      return;
    }
  }
  ADD_FAILURE() << "cannot create a scratch directory";
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // A test may have taken permissions away from the directory; without them its entries could not
  // be listed or deleted. Only the top directory is restored, not those below it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDirectory::Write(std::string_view name, std::string_view bytes) const {
  std::ofstream out(path_ / std::string(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

std::string ScratchDirectory::Read(std::string_view name) const {
  std::ifstream in(path_ / std::string(name), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << name;
    return {};
  }
  std::ostringstream content;
  // For an empty file this inserts nothing and sets content's fail bit, but str() still returns
  // the empty string.
  content << in.rdbuf();
  return content.str();
}

bool ScratchDirectory::Exists(std::string_view name) const {
  return std::filesystem::exists(path_ / std::string(name));
}

}  // namespace kestra::testing

namespace kestra::testing {

std::vector<std::string> ScratchDirectory::Names(std::string_view under) const {
  std::vector<std::string> names;
  std::error_code error;
  std::filesystem::directory_iterator entries(path_ / std::string(under), error);
  // A directory that cannot be opened gives an empty list, not a test failure. The error is
  // checked again after each increment, so a failed step ends the walk.
  for (const std::filesystem::directory_iterator end; !error && entries != end;
       entries.increment(error)) {
    names.push_back(entries->path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestra::testing
