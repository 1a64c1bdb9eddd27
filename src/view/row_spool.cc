// The spool of text for a long page.
#include "view/row_spool.h"

#include <cerrno>
#include <cstring>

#include "view/view_error.h"
#include "view/view_host.h"
#include "view/whole_file.h"

namespace kestra {
namespace {

// Bytes sit in one place at a time: memory_ until an append would pass kMemoryLimit, then file_,
// which takes over the earlier bytes too. ReadBack hands them out from either in the order
// appended, and CopyTo writes through it.
constexpr std::size_t kCopyBlock = std::size_t{64} * 1024;

ViewError SpoolFailure(int error) {
  return ViewError(std::string("cannot write a temporary file: ") + std::strerror(error));
}

}  // namespace

RowSpool::~RowSpool() { Clear(); }

void RowSpool::Append(std::string_view text) {
  // With 1,048,000 bytes held, 576 more still fit in memory_; 577 move everything to the file.
  if (file_ == nullptr && memory_.size() + text.size() <= kMemoryLimit) {
    memory_.append(text);
    return;
  }
  if (file_ == nullptr) {
    file_ = OpenTemporaryFile();
    if (file_ == nullptr) throw SpoolFailure(errno);
    if (std::fwrite(memory_.data(), 1, memory_.size(), file_) != memory_.size()) {
      throw SpoolFailure(errno);
    }
    // Swapping with an empty string gives the buffer back, where clear() may keep its capacity.
    std::string().swap(memory_);
  }
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) throw SpoolFailure(errno);
}

void RowSpool::Clear() {
  std::string().swap(memory_);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void RowSpool::CopyTo(int fd, std::string_view name) {
  ReadBack([&](std::string_view block) { WriteAll(fd, block, name); });
}

void RowSpool::ReadBack(const std::function<void(std::string_view)>& onBlock) {
  if (file_ == nullptr) {
    if (!memory_.empty()) onBlock(memory_);
    return;
  }
  // A stdio stream must be flushed or repositioned between writing and reading.
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) throw SpoolFailure(errno);
  std::string block(kCopyBlock, '\0');
  for (;;) {
    const std::size_t got = std::fread(block.data(), 1, block.size(), file_);
    if (got > 0) onBlock(std::string_view(block.data(), got));
    // A short read means the end or an error; exactly 64 KiB held takes a second read, of 0 bytes.
    if (got < block.size()) {
      if (std::ferror(file_) != 0) {
        throw ViewError(std::string("cannot read a temporary file: ") + std::strerror(errno));
      }
      // Appending goes on at the end.
      if (std::fseek(file_, 0, SEEK_END) != 0) throw SpoolFailure(errno);
      return;
    }
  }
}

}  // namespace kestra
