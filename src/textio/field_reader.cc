// Byte rules of the input files.
#include "textio/field_reader.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "base/run_failure.h"
#include "base/stop_signal.h"
#include "textio/block_queue.h"

namespace kestra {

namespace {

constexpr char kCr = 13;
constexpr char kLf = 10;
constexpr char kQuote = '"';
// Why a line longer than kMaxValueLength cannot be read.
constexpr std::string_view kLineTooLong = "line longer than 32767 bytes";
static_assert(kMaxValueLength == 32767);

// A buffer: the look-behind, a block, and room after it for the reads past its end.
constexpr size_t kStorageBytes = kBufferedLookBehind + kReadBlockSize + kBufferedLookAhead;

}  // namespace

FieldReader::FieldReader(platform::FileHandle file, std::string name, int channel,
                         const WaitWatcher* watcher)
    : file_(file),
      name_(std::move(name)),
      channel_(channel),
      watcher_(watcher) {
  platform::FileInfo info;
  if (platform::FileInfoOf(file_, info) == 0 && !info.isRegular) {
    waitsForData_ = platform::UseWithoutWaiting(file_) == 0;
  }
}

FieldReader::~FieldReader() {
  if (file_ != platform::kNoFile) platform::CloseFile(file_);
}

void FieldReader::Close() {
  const platform::FileHandle file = file_;
  file_ = platform::kNoFile;
  if (file == platform::kNoFile) return;
  if (const int error = platform::CloseFile(file)) {
    throw RunFailure(channel_, name_, platform::ErrorText(error), FileAction::Close);
  }
}

void FieldReader::Fail(std::string_view reason) const {
  if (utf16_) reason = "the file is UTF-16 and must be saved as plain text";
  throw RunFailure(channel_, name_, reason, FileAction::Read);
}

void FieldReader::FailPastEnd() const {
  Fail(hadData_ ? "read past the end of the data" : kEmptyFileReason);
}

// Every loop of the reader that can run long without returning a value (NULs dropped from a
// device or a sparse file that never ends, a line of spaces, a wait on a pipe) comes here once
// per block, so the stop flag is looked at here and not per byte.
bool FieldReader::Refill() {
  ThrowIfStopped();
  if (watcher_ != nullptr && *watcher_) (*watcher_)(FileWait::NextBlock);
  for (;;) {
    const size_t got = ReadBlock();
    if (got == 0) return false;
    pos_ = 0;
    end_ = got;
    ++blocksHeld_;
    if (byteOrderMarkPending_) {
      utf16_ = LooksLikeUtf16(std::string_view(buffer_, end_));
      SkipByteOrderMark();
      if (pos_ == end_) continue;
    }
    hadData_ = true;
    return true;
  }
}

size_t FieldReader::ReadBlock() {
  if (queue_ != nullptr) {
    BlockQueue::Filled block;
    if (queue_->Take(block) && block.error == 0 && block.size > 0) {
      buffer_ = block.bytes;
      queueIndex_ = block.index;
      return block.size;
    }
    // The producer's last block: it reads no more, and the reader goes on by itself.
    queue_ = nullptr;
    queueIndex_ = -1;
    buffer_ = OwnBuffer();
    if (block.error != 0) Fail(platform::ErrorText(block.error));
  }
  return ReadSome(OwnBuffer(), kBlockSize);
}

char* FieldReader::OwnBuffer() {
  if (storage_ == nullptr) storage_ = std::make_unique<char[]>(kStorageBytes);
  char* const own = storage_.get() + kBufferedLookBehind;
  buffer_ = own;
  return own;
}

platform::FileHandle FieldReader::FileToReadAhead() const {
  if (waitsForData_ || editorLineEnds_) return platform::kNoFile;
  platform::FileInfo info;
  if (platform::FileInfoOf(file_, info) != 0 || !info.isRegular) return platform::kNoFile;
  return file_;
}

void FieldReader::TakeBlocksFrom(BlockQueue& queue) {
  assert(queue_ == nullptr && queue.blockSize() <= kBlockSize && FileToReadAhead() != platform::kNoFile);
  queue_ = &queue;
}

void FieldReader::StopTakingBlocks() {
  queue_ = nullptr;
  if (queueIndex_ < 0) return;
  queueIndex_ = -1;
  buffer_ = nullptr;
  pos_ = 0;
  end_ = 0;
}

size_t FieldReader::ReadSome(char* into, size_t room) {
  for (;;) {
    size_t got = 0;
    const int error = platform::ReadFile(file_, into, room, got);
    if (error == 0) return got;
    if (error == EAGAIN && waitsForData_) {
      if (!WaitForFile(file_, false, watcher_)) ThrowIfStopped();
      continue;
    }
    if (error != EINTR) Fail(platform::ErrorText(error));
    ThrowIfStopped();
  }
}

// A Ctrl-Z is the end of the data: it is not delivered and the position stays on it.
int FieldReader::TakeByte() {
  if (atEnd_) return kEnd;
  if (pos_ == end_ && !Refill()) {
    atEnd_ = true;
    return kEnd;
  }
  const char byte = buffer_[pos_];
  if (byte == kCtrlZ) {
    atEnd_ = true;
    return kEnd;
  }
  ++pos_;
  return static_cast<unsigned char>(byte);
}

bool FieldReader::AtEndSlowly() {
  if (TakeByte() == kEnd) return true;
  PushBack();
  return false;
}

void FieldReader::Append(char byte) {
  if (value_.size() == kMaxValueLength) Fail(kLineTooLong);
  value_.push_back(byte);
}

std::string_view FieldReader::ReadLine() {
  if (editorLineEnds_) return ReadEditorLine();
  if (!HasPlainByte()) {
    if (TakeByte() == kEnd) FailPastEnd();
    PushBack();
  }
  return ReadLineByRules();
}

// The byte rules: one search for the line's first NUL, LF, CR or Ctrl-Z. A line ended by a CR
// in the buffer with none of the others before it is returned in place; any other is built
// byte by byte.
std::string_view FieldReader::ReadLineByRules() {
  const char* start = buffer_ + pos_;
  const char* stop = buffer_ + end_;
  const char* found = findLineByte_(start, stop);
  if (found != stop && *found == kCr) {
    const size_t length = static_cast<size_t>(found - start);
    if (length > kMaxValueLength) Fail(kLineTooLong);
    pos_ += length + 1;
    if (pos_ < end_) {
      if (buffer_[pos_] == kLf) ++pos_;
      return std::string_view(start, length);
    }
    // The CR is the buffer's last byte: keep the line before refilling to look for its LF.
    value_.assign(start, length);
    if (TakeByte() != kLf && !atEnd_) PushBack();
    return value_;
  }
  value_.clear();
  return ReadLineSlowly(static_cast<size_t>(found - start));
}

std::string_view FieldReader::ReadLineSlowly(size_t plainBytes) {
  if (plainBytes > kMaxValueLength) Fail(kLineTooLong);
  value_.assign(buffer_ + pos_, plainBytes);
  pos_ += plainBytes;
  int byte = TakeByte();
  for (;;) {
    if (byte == kEnd) return value_;
    if (byte == kCr) {
      if (TakeByte() != kLf && !atEnd_) PushBack();
      return value_;
    }
    if (byte == kLf) {
      // An LF, a run of LFs and a CR right after them all belong to the line.
      do {
        Append(kLf);
        byte = TakeByte();
      } while (byte == kLf);
      if (byte == kCr) {
        Append(kCr);
        byte = TakeByte();
      }
      continue;
    }
    if (byte != 0) Append(static_cast<char>(byte));
    byte = TakeByte();
  }
}

std::string_view FieldReader::ReadField() {
  int byte = TakeByte();
  while (byte == ' ') byte = TakeByte();
  if (byte == kEnd) FailPastEnd();
  value_.clear();

  if (byte == kQuote) {
    // A line end inside the quotes is a line of the file all the same; CR LF and LF CR are one.
    int pairedByte = kEnd;
    for (byte = TakeByte(); byte != kEnd && byte != kQuote; byte = TakeByte()) {
      if (byte != 0) Append(static_cast<char>(byte));
      if (byte != pairedByte && EndsLine(byte)) {
        ++lineEndsRead_;
        pairedByte = static_cast<unsigned char>(byte == kCr ? kLf : kCr);
      } else {
        pairedByte = kEnd;
      }
    }
    if (byte == kQuote) {
      byte = TakeByte();
      while (byte == ' ') byte = TakeByte();
      if (EndsLine(byte)) {
        SkipLineEnd(byte);
      } else if (byte != ',' && byte != kEnd) {
        PushBack();
      }
    }
    return value_;
  }

  for (;;) {
    if (byte == kEnd || byte == ',') break;
    if (EndsLine(byte)) {
      SkipLineEnd(byte);
      break;
    }
    if (byte == kLf) {
      // LFs are dropped, and so is a CR directly after them.
      do byte = TakeByte();
      while (byte == kLf);
      if (byte == kCr) byte = TakeByte();
      continue;
    }
    if (byte != 0) Append(static_cast<char>(byte));
    byte = TakeByte();
  }

  std::string_view text = value_;
  const size_t first = text.find_first_not_of(" \t");
  text.remove_prefix(first == std::string_view::npos ? text.size() : first);
  if (!text.empty() && text.front() == kQuote) {
    text.remove_prefix(1);
    return text.substr(0, text.find(kQuote));
  }
  const size_t last = text.find_last_not_of(' ');
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

}  // namespace kestra
