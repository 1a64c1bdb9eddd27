// Work on every block a FieldReader reads, shared between the thread that reads it and the
// caller: a block read ahead is begun on the read-ahead thread, and its helpers (or the thread
// itself, where there are none) work on it while the caller finishes the block before; the
// caller does what is left when it takes the block (FieldReader::BufferedBlock, which hands out
// the block with the finished work).
#pragma once

#include <cstddef>

namespace kestra {

class BlockCompanion {
 public:
  virtual ~BlockCompanion() = default;
  // Notes the block bytes[0, size), held in the reader's buffer slot (0 or 1), before it is
  // handed out; the bytes that may be read around BufferedBytes may be read around it. Never
  // for a slot whose block the caller holds or the read-ahead thread still works on. Throws
  // nothing.
  virtual void Begin(int slot, const char* bytes, size_t size) = 0;
  // Works on the block of slot begun last, on the read-ahead thread's helpers or on the thread,
  // after the block was handed out: the caller and several of them may be working on it at
  // once. Throws nothing.
  virtual void Help(int slot) = 0;
};

// A companion whose work on a block is a Work, which the caller takes with the block.
template <typename Work>
class BlockCompanionOf : public BlockCompanion {
 public:
  // The finished work on the block of slot, on the caller's thread: what the read-ahead side
  // has not done is done here, and its last pieces are waited for.
  virtual const Work* Complete(int slot) = 0;
};

// The bytes of a block the caller has not yet taken, [from, end) of block, and the companion's
// finished work on the whole block; empty (from == end) once the data has ended.
template <typename Work>
struct CompanionBlock {
  const char* block = nullptr;
  size_t from = 0;
  size_t end = 0;
  const Work* work = nullptr;
  bool empty() const { return from == end; }
};

}  // namespace kestra
