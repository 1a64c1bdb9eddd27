// Print statements on a file.
#include "textio/line_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "run/run_failure.h"

namespace kestra {

namespace {

constexpr int kZoneWidth = 14;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kZoneSpaces = "              ";

}  // namespace

LineWriter::LineWriter(int fd, std::string name, int channel)
    : fd_(fd), name_(std::move(name)), channel_(channel), buffer_(new char[kBlockSize]) {}

LineWriter::~LineWriter() {
  if (fd_ >= 0) ::close(fd_);
}

void LineWriter::Fail(std::string_view reason) const { throw RunFailure(channel_, name_, reason); }

void LineWriter::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    if (used_ == kBlockSize) Flush();
    const size_t room = std::min(bytes.size(), kBlockSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), room);
    used_ += room;
    bytes.remove_prefix(room);
  }
}

void LineWriter::CountColumn() {
  // Only the bytes after the last CR count.
  const char* from = buffer_.get() + columnCounted_;
  const char* to = buffer_.get() + used_;
  if (const void* cr = memrchr(from, '\r', static_cast<size_t>(to - from))) {
    column_ = 0;
    from = static_cast<const char*>(cr) + 1;
  }
  for (; from < to; ++from) column_ += static_cast<unsigned char>(*from) >= 32;
  columnCounted_ = used_;
}

int LineWriter::WriteOut() {
  CountColumn();
  columnCounted_ = 0;
  size_t done = 0;
  int error = 0;
  while (done < used_) {
    const ssize_t wrote = ::write(fd_, buffer_.get() + done, used_ - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  used_ = 0;
  return error;
}

void LineWriter::Flush() {
  if (const int error = WriteOut()) Fail(std::strerror(error));
}

void LineWriter::PrintText(std::string_view text, ItemEnd end) {
  Put(text);
  switch (end) {
    case ItemEnd::Join:
      break;
    case ItemEnd::NextZone:
      Put(kZoneSpaces.substr(0, kZoneWidth - column() % kZoneWidth));
      break;
    case ItemEnd::LineEnd:
      Put(kLineEnd);
      break;
  }
}

void LineWriter::PrintNumber(uint64_t number, ItemEnd end) {
  char digits[24];
  char* p = digits + sizeof digits;
  *--p = ' ';
  do {
    *--p = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  *--p = ' ';
  PrintText(std::string_view(p, static_cast<size_t>(digits + sizeof digits - p)), end);
}

void LineWriter::Close() {
  if (fd_ < 0) return;
  int error = WriteOut();
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) Fail(std::strerror(error));
}

}  // namespace kestra
