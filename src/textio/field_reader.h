// The input half of the text file layer: lines and comma-separated fields read from one file
// by the byte rules of the BBS's text files (CR or CR LF ends a line, Ctrl-Z ends the data,
// NULs are dropped).
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/platform.h"
#include "textio/file_wait.h"
#include "textio/line_byte.h"

namespace kestra {

class BlockQueue;

// The reason a read of an empty file fails with.
inline constexpr std::string_view kEmptyFileReason = "the file is empty";

// Longest line or field value a read delivers.
inline constexpr size_t kMaxValueLength = 32767;

// The most bytes a FieldReader reads from its file at a time, and the size of the blocks it takes
// from a BlockQueue.
inline constexpr size_t kReadBlockSize = size_t{256} * 1024;

// Bytes before BufferedBytes() that may be read (their values are left over from earlier
// lines or are 0), and bytes after its end that may be read (of no meaning).
inline constexpr size_t kBufferedLookBehind = 64;
inline constexpr size_t kBufferedLookAhead = 128;

// True when bytes, the start of a file, look like UTF-16 text: a byte-order mark FF FE or FE
// FF, or a NUL at every even or at every odd offset.
bool LooksLikeUtf16(std::string_view bytes);

class FieldReader {
 public:
  // Takes ownership of file, open for reading; name is used in failure messages. channel is the
  // channel number reported with a failure. watcher, when given, is told before each block is
  // read and before each wait for a slow file (a pipe, a terminal), and must outlive the reader.
  FieldReader(platform::FileHandle file, std::string name, int channel,
              const WaitWatcher* watcher = nullptr);
  ~FieldReader();
  FieldReader(const FieldReader&) = delete;
  FieldReader& operator=(const FieldReader&) = delete;

  // One whole line without its line end. Throws RunFailure when no byte remains before the
  // end of data, when the line is longer than kMaxValueLength or when the file cannot be read.
  // A stop signal throws RunStopped at the next block read or while a slow file is waited for.
  // The view stays valid until the next call on this reader.
  std::string_view ReadLine();

  // One comma- or line-separated field, blanks and enclosing quotes removed. Throws RunFailure
  // when only spaces remain before the end of data, or as ReadLine does.
  std::string_view ReadField();

  // True when no byte remains before the end of data. Consumes nothing.
  bool AtEnd() { return !HasPlainByte() && AtEndSlowly(); }

  // For a file the sysop writes with a text editor (KESTRA.DAT, KESTRA.EXC), to be called
  // before the first read: a lone LF then ends a line and a field as a CR does, LF CR is one
  // line end as CR LF is, and a UTF-8 byte-order mark at the very start is skipped. Activity
  // logs keep the CR rules: a caller's typed LF must not split a logged line.
  void AcceptEditorLineEnds();

  // The bytes read from the file and not yet taken, in place; empty once the end of the data
  // has been met. Not for a reader that accepts editor line ends, whose lines only ReadLine
  // reads. A caller may take whole lines from its front itself, as ReadLine would have
  // returned them (SkipBuffered), where ReadLine would return them in place: a line holding no
  // NUL, LF or Ctrl-Z, of at most kMaxValueLength bytes, ended by a CR that is not the view's
  // last byte, with the LF right after that CR taken along. kBufferedLookBehind bytes before
  // the view and kBufferedLookAhead bytes after it may be read. Valid until the next read.
  std::string_view BufferedBytes() const {
    if (atEnd_) return {};
    return std::string_view(buffer_ + pos_, end_ - pos_);
  }

  // The buffered bytes with the block they are in: [from, end) of bytes, the block's index in
  // the queue the reader takes blocks from (-1 for a block the reader read itself) and its number
  // among the blocks the reader has held (from 1), which tells one block from the next.
  struct HeldBlock {
    const char* bytes = nullptr;
    size_t from = 0;
    size_t end = 0;
    int queueIndex = -1;
    uint64_t number = 0;
    bool empty() const { return from == end; }
  };
  HeldBlock BufferedBlock() const {
    if (atEnd_ || pos_ == end_) return {};
    return HeldBlock{buffer_, pos_, end_, queueIndex_, blocksHeld_};
  }

  // The blocks the reader has held so far.
  uint64_t blocksHeld() const { return blocksHeld_; }
  // The file, where its blocks may be read by another thread into a BlockQueue: a file on disk
  // read by the activity log rules. kNoFile otherwise.
  platform::FileHandle FileToReadAhead() const;
  // From the next block on the blocks are those queue's producer reads from FileToReadAhead, in
  // order, up to its last block (the end of the file or a failed read, which fails the read as
  // the reader's own would); then the reader reads the file itself again. The producer starts
  // reading where the reader's reads have left the file.
  void TakeBlocksFrom(BlockQueue& queue);
  // Takes no more blocks from the queue, which may then go; a block held from it is dropped.
  void StopTakingBlocks();
  // The search ReadLine uses for the bytes that end or alter a line (the plain one unless told).
  void UseLineByteSearch(LineByteSearch search) { findLineByte_ = search; }

  // Moves the read position count bytes on (at most BufferedBytes().size()), past lines the
  // caller took from BufferedBytes.
  void SkipBuffered(size_t count) {
    assert(count <= end_ - pos_ && "only bytes that are buffered");
    pos_ += count;
  }

  // Releases the file. Throws RunFailure when the platform reports a failure.
  void Close();

  const std::string& name() const { return name_; }

  // For a reader that accepts editor line ends, once a read has begun: the file begins with a
  // UTF-16 byte-order mark (FF FE or FE FF), or every other byte of its first block is NUL.
  // Such a file is read as bytes all the same; its read failures say it is UTF-16.
  bool IsUtf16() const { return utf16_; }

  // The line of the file the next read begins on, counted from 1 by the line ends read past
  // (a line end inside quotes included). For a reader that accepts editor line ends, whose
  // line ends are all read byte by byte.
  int LineNumber() const { return lineEndsRead_ + 1; }

 private:
  static constexpr int kEnd = -1;
  static constexpr size_t kBlockSize = kReadBlockSize;
  static constexpr char kCtrlZ = 26;

  // True when the next byte is in the buffer and is not the Ctrl-Z that ends the data.
  bool HasPlainByte() const { return !atEnd_ && pos_ < end_ && buffer_[pos_] != kCtrlZ; }
  bool AtEndSlowly();
  int TakeByte();
  void PushBack() { --pos_; }
  bool Refill();
  // The next block: the queue's next, or one read now into the reader's own buffer.
  size_t ReadBlock();
  // The reader's own buffer, made at its first use.
  char* OwnBuffer();
  // Reads what the file has, up to room bytes, waiting (with the stop flag watched) on a file
  // that has nothing yet; 0 at its end. Throws RunFailure when the read fails.
  size_t ReadSome(char* into, size_t room);
  void Append(char byte);
  [[noreturn]] void Fail(std::string_view reason) const;
  // A read that finds no byte before the end of the data: of an empty file, or past the end.
  [[noreturn]] void FailPastEnd() const;
  std::string_view ReadLineByRules();
  std::string_view ReadLineSlowly(size_t resumeAt);
  // The rules of AcceptEditorLineEnds (field_reader_editor.cc).
  bool EndsLine(int byte) const { return byte == '\r' || (byte == '\n' && editorLineEnds_); }
  void SkipLineEnd(int first);
  std::string_view ReadEditorLine();
  void SkipByteOrderMark();

  platform::FileHandle file_;
  std::string name_;
  int channel_;
  const WaitWatcher* watcher_;
  bool waitsForData_ = false;  // not a file on disk: read without waiting, waits polled
  std::unique_ptr<char[]> storage_;
  const char* buffer_ = nullptr;  // kBufferedLookBehind bytes into storage_, or a queue's block
  BlockQueue* queue_ = nullptr;
  int queueIndex_ = -1;  // the queue's block held, -1 for storage_
  uint64_t blocksHeld_ = 0;
  LineByteSearch findLineByte_ = FindLineBytePlainly;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool atEnd_ = false;
  std::string value_;
  bool editorLineEnds_ = false;
  int lineEndsRead_ = 0;
  bool byteOrderMarkPending_ = false;
  bool hadData_ = false;  // a block has delivered a byte
  bool utf16_ = false;
};

}  // namespace kestra
