// Text held until it can be sent on, in memory while it is small and in an unnamed temporary
// file past that, so a long HTML page costs disk rather than memory.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace kestra {

class RowSpool {
 public:
  RowSpool() = default;
  ~RowSpool();
  RowSpool(const RowSpool&) = delete;
  RowSpool& operator=(const RowSpool&) = delete;

  // Adds text at the end. Throws ViewError if the temporary file cannot be written.
  void Append(std::string_view text);
  // Drops everything held.
  void Clear();
  // Writes everything held to fd, named name in a failure (see WriteAll).
  void CopyTo(int fd, std::string_view name);
  // Calls onBlock with everything held, in order, in blocks of up to 64 KiB. Throws ViewError
  // if the temporary file cannot be read.
  void ReadBack(const std::function<void(std::string_view)>& onBlock);

 private:
  static constexpr std::size_t kMemoryLimit = std::size_t{1} << 20;

  std::string memory_;
  std::FILE* file_ = nullptr;  // once the text outgrew memory_
};

}  // namespace kestra
