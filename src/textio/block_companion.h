// Work on every block a FieldReader reads, shared between the thread that reads it and the
// caller: a block read ahead is begun on the read-ahead thread, which then works on it while the
// caller finishes the block before, and the caller does what is left when it takes the block.
#pragma once

#include <cstddef>

namespace kestra {

class BlockCompanion {
 public:
  virtual ~BlockCompanion() = default;
  // Notes the block bytes[0, size), held in the reader's buffer slot (0 or 1), before it is
  // handed out; the bytes that may be read around BufferedBytes may be read around it. Never
  // for the slot whose block the caller holds. Throws nothing.
  virtual void Begin(int slot, const char* bytes, size_t size) = 0;
  // Works on the block of slot begun last, on the read-ahead thread, after the block was handed
  // out: the caller may be working on it too. Throws nothing.
  virtual void Help(int slot) = 0;
};

}  // namespace kestra
