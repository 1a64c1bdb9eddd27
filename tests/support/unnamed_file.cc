// Test support: unnamed files.
#include "support/unnamed_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace kestra::testing {

// Creates a file under a random temporary name, removes the name at once and fills the file
// through the handle that is still open, then rewinds it. If opening fails the result is kNoFile;
// if a write fails the test is marked failed and the handle is still returned, holding what was
// written so far.
platform::FileHandle OpenUnnamedFileWith(std::string_view bytes) {
  // Static, so that later calls go on to new names from one generator.
  static std::mt19937_64 names{std::random_device{}()};
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kestra-unnamed-" + std::to_string(names()));
  platform::FileHandle file = platform::kNoFile;
  if (const int error = platform::OpenFile(path, platform::OpenMode::ReadWrite, file)) {
    ADD_FAILURE() << "cannot create " << path << ": " << platform::ErrorText(error);
    return platform::kNoFile;
  }
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  EXPECT_EQ(platform::TruncateFile(file, 0), 0);
  while (!bytes.empty()) {
    size_t wrote = 0;
    if (const int error = platform::WriteFile(file, bytes.data(), bytes.size(), wrote)) {
      ADD_FAILURE() << "cannot write " << path << ": " << platform::ErrorText(error);
      break;
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(wrote);
  }
  EXPECT_EQ(platform::SeekFile(file, 0), 0);
  return file;
}

}  // namespace kestra::testing
