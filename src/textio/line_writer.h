// The output half of the text file layer: print statements of text and number items written
// to one file, with 14-column print zones and CR LF line ends.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "textio/file_wait.h"
#include "textio/item_end.h"

namespace kestra {

// The bytes a LineWriter buffers before it writes them out.
inline constexpr size_t kWriteBlockSize = size_t{256} * 1024;
// How far a file on a disk is written beyond what the disk was last asked to write.
inline constexpr uint64_t kDiskRequestStep = uint64_t{8} * 1024 * 1024;

class LineWriter {
 public:
  // Takes ownership of file, open for writing at the position where text is to start; name is
  // used in failure messages and channel is reported with a failure. A file that is not on a
  // disk (a pipe, a device) is written without blocking: when it has no room the writer tells
  // watcher (when given; it must outlive the writer) and waits, and a stop signal ends the wait
  // as a failed write ("Interrupted system call"). For a file on a disk the system is asked to
  // start writing to the disk every kDiskRequestStep bytes, so that the flush after the last
  // block waits for little.
  LineWriter(platform::FileHandle file, std::string name, int channel,
             const WaitWatcher* watcher = nullptr);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // Writes the text byte for byte, then the separator.
  void PrintText(std::string_view text, ItemEnd end) {
    // The usual item, joined or ending its line, goes straight into the buffer when it fits.
    if (end != ItemEnd::NextZone && text.size() + kLineEnd.size() <= kBlockSize - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      if (end == ItemEnd::LineEnd) {
        std::memcpy(buffer_.get() + used_, kLineEnd.data(), kLineEnd.size());
        used_ += kLineEnd.size();
      }
      return;
    }
    PrintTextSlowly(text, end);
  }
  // Room in the buffer for a line of at most maxBytes written in place, with its line end added
  // by EndLineAt; nullptr when the buffer has not that much room left, and the line is to be
  // printed as an item (which fills the buffer to its end before it is written out).
  char* LineRoom(size_t maxBytes) {
    return maxBytes + kLineEnd.size() <= kBlockSize - used_ ? buffer_.get() + used_ : nullptr;
  }
  // Ends the line written into LineRoom's room, whose last byte is before end.
  void EndLineAt(char* end) {
    std::memcpy(end, kLineEnd.data(), kLineEnd.size());
    used_ = static_cast<size_t>(end - buffer_.get()) + kLineEnd.size();
  }
  // Writes a space, the decimal digits of number and a space, then the separator.
  void PrintNumber(uint64_t number, ItemEnd end);
  // Writes out what is buffered and releases the file, even when writing fails; throws
  // RunFailure when any of it fails. A second call does nothing.
  void Close();
  // Releases the file without writing out what is buffered. Nothing fails.
  void Abandon();
  // Makes what this writer writes whole or absent: once a write fails (a full disk cuts it
  // short), the file is put back as it was, cut at start with original (the bytes it held from
  // start to its end) written there again. The writer must have been opened at start.
  void KeepWholeOrNothing(uint64_t start, std::string original);

  // Bytes of code 32 or above written since the last CR, modulo 256.
  uint8_t column() const;
  const std::string& name() const { return name_; }

 private:
  static constexpr size_t kBlockSize = kWriteBlockSize;
  static constexpr std::string_view kLineEnd = "\r\n";

  void PrintTextSlowly(std::string_view text, ItemEnd end);
  void Put(std::string_view bytes);
  void Flush();
  // Writes the buffer to the file; returns 0 or the <cerrno> code of the write that failed.
  int WriteOut();
  // Puts the file back as it was at start (KeepWholeOrNothing).
  void PutBack();
  [[noreturn]] void Fail(std::string_view reason) const;

  platform::FileHandle file_;
  std::string name_;
  int channel_;
  const WaitWatcher* watcher_;
  bool waitsForRoom_ = false;  // not a file on disk: written without waiting, waits polled
  bool onDisk_ = false;           // a regular file: the disk is asked to write as it goes
  uint64_t unrequested_ = 0;      // bytes written since the disk was last asked
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  uint8_t bufferStartColumn_ = 0;  // the column before the first buffered byte
  bool wholeOrNothing_ = false;
  uint64_t start_ = 0;    // where the file is put back to when a write fails
  std::string original_;  // and the bytes it held from there
};

}  // namespace kestra
