// Test support: readers over memory, through an anonymous temporary file.
#include "support/memory_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "textio/channel_table.h"

namespace kestra::testing {

std::unique_ptr<FieldReader> ReaderOver(std::string_view bytes, std::string_view name) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "cannot create a temporary file";
    return nullptr;
  }
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fflush(file) != 0) {
    ADD_FAILURE() << "cannot write a temporary file";
  }
  std::rewind(file);
  const int fd = dup(fileno(file));
  std::fclose(file);
  return std::make_unique<FieldReader>(fd, std::string(name), kInputChannel);
}

}  // namespace kestra::testing
