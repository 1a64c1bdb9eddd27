// Print statements on a file.
#include "textio/line_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/run_failure.h"
#include "base/stop_signal.h"

namespace kestra {

namespace {

constexpr int kZoneWidth = 14;
// Must hold at least kZoneWidth spaces, since an item that ends on a zone boundary takes all 14.
constexpr std::string_view kZoneSpaces = "              ";

}  // namespace

LineWriter::LineWriter(platform::FileHandle file, std::string name, int channel,
                       const WaitWatcher* watcher)
    : file_(file),
      name_(std::move(name)),
      channel_(channel),
      watcher_(watcher),
      buffer_(new char[kBlockSize]) {
  platform::FileInfo info;
  if (platform::FileInfoOf(file_, info) == 0) {
    if (info.isRegular) {
      onDisk_ = true;
    } else {
      // When the switch to non-waiting use fails, the flag stays false and WriteOut treats EAGAIN
      // like any other failure.
      waitsForRoom_ = platform::UseWithoutWaiting(file_) == 0;
    }
  }
}

LineWriter::~LineWriter() {
  // Nothing is written out here: bytes still buffered when the writer is destroyed without Close
  // are dropped.
  if (file_ != platform::kNoFile) platform::CloseFile(file_);
}

void LineWriter::Fail(std::string_view reason) const {
  throw RunFailure(channel_, name_, reason, FileAction::Write);
}

void LineWriter::Put(std::string_view bytes) {
  while (!bytes.empty()) {
    // A full buffer is written out only once more bytes arrive. With an empty buffer, 300000 bytes
    // go in as 262144, then a flush, then the remaining 37856.
    if (used_ == kBlockSize) Flush();
    const size_t n = std::min(bytes.size(), kBlockSize - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), n);
    used_ += n;
    bytes.remove_prefix(n);
  }
}

// Only the bytes after the last CR count, so the column is worked out from the buffer when it
// is asked for and when the buffer is written out, not byte by byte as items arrive.
uint8_t LineWriter::column() const {
  const char* start = buffer_.get();
  const char* stop = start + used_;
  // Wraps at 256 as the count goes on: 300 printable bytes without a CR give 44, and the next zone
  // is then 14 - 44 % 14 = 12 spaces away.
  uint8_t column = bufferStartColumn_;
  if (const size_t cr = std::string_view(start, used_).rfind('\r'); cr != std::string_view::npos) {
    column = 0;
    start += cr + 1;
  }
  for (const char* p = start; p < stop; ++p) {
    if (static_cast<unsigned char>(*p) >= 32) ++column;
  }
  return column;
}

int LineWriter::WriteOut() {
  // Has to come before used_ is reset, because column() reads the bytes about to leave the buffer.
  bufferStartColumn_ = column();
  size_t done = 0;
  int error = 0;
  while (done < used_) {
    size_t wrote = 0;
    error = platform::WriteFile(file_, buffer_.get() + done, used_ - done, wrote);
    // A pipe whose reader does not read: the wait, and any interrupted write, ends at a stop.
    if (error == EAGAIN && waitsForRoom_) {
      if (!WaitForFile(file_, true, watcher_)) {
        error = EINTR;
        break;
      }
      continue;
    }
    // A signal that is not a stop just repeats the write; with a stop set, EINTR falls through and
    // is returned as the failure.
    if (error == EINTR && stopSignal == 0) continue;
    if (error != 0) break;
    done += wrote;
  }
  if (onDisk_ && error == 0) {
    unrequested_ += used_;
    if (unrequested_ >= kDiskRequestStep) {
      platform::StartWritingToDisk(file_);
      unrequested_ = 0;
    }
  }
  // Emptied after a failure too, so a later Close does not write the same bytes again.
  used_ = 0;
  if (error != 0 && wholeOrNothing_) PutBack();
  return error;
}

void LineWriter::KeepWholeOrNothing(uint64_t start, std::string original) {
  wholeOrNothing_ = true;
  start_ = start;
  original_ = std::move(original);
}

// What was cut away freed the room its bytes took, so they fit again.
void LineWriter::PutBack() {
  // Cleared first, so the file is put back at most once.
  wholeOrNothing_ = false;
  // Cutting the file does not move the write position, so the seek is needed for the original
  // bytes to land at start_.
  if (platform::TruncateFile(file_, start_) != 0 || platform::SeekFile(file_, start_) != 0) return;
  std::string_view rest = original_;
  while (!rest.empty()) {
    size_t wrote = 0;
    const int error = platform::WriteFile(file_, rest.data(), rest.size(), wrote);
    if (error == EINTR) continue;
    if (error != 0) return;
    rest.remove_prefix(wrote);
  }
}

void LineWriter::Flush() {
  if (const int error = WriteOut()) Fail(platform::ErrorText(error));
}

void LineWriter::PrintTextSlowly(std::string_view text, ItemEnd end) {
  Put(text);
  switch (end) {
    case ItemEnd::Join:
      break;
    case ItemEnd::NextZone:
      // Column 8 gives 6 spaces; column 14 gives 14, never 0.
      Put(kZoneSpaces.substr(0, kZoneWidth - column() % kZoneWidth));
      break;
    case ItemEnd::LineEnd:
      Put(kLineEnd);
      break;
  }
}

void LineWriter::PrintNumber(uint64_t number, ItemEnd end) {
  // Room for the 20 digits of the largest uint64_t and both spaces.
  char digits[24];
  char* p = digits + sizeof digits;
  *--p = ' ';
  // Runs at least once, so 0 prints as one digit.
  do {
    *--p = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  *--p = ' ';
  PrintText(std::string_view(p, static_cast<size_t>(digits + sizeof digits - p)), end);
}

void LineWriter::Abandon() {
  used_ = 0;
  if (file_ == platform::kNoFile) return;
  platform::CloseFile(file_);
  file_ = platform::kNoFile;
}

void LineWriter::Close() {
  if (file_ == platform::kNoFile) return;
  int error = WriteOut();
  const platform::FileHandle file = file_;
  // Cleared before anything can throw, so neither the destructor nor a second Close closes the
  // handle again.
  file_ = platform::kNoFile;
  // An earlier write error is kept over the one from closing.
  if (const int closeError = platform::CloseFile(file); closeError != 0 && error == 0) {
    error = closeError;
  }
  if (error != 0) Fail(platform::ErrorText(error));
}

}  // namespace kestra
