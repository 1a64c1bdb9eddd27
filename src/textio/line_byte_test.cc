#include "textio/line_byte.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// Each of the four line bytes, and the low bytes that are not line bytes, at every place of
// stretches around the 16- and 32-byte steps; nothing read outside the stretch.
TEST(LineByteTest, FindsTheFirstNulLfCrOrCtrlZ) {
  for (size_t size = 0; size <= 70; ++size) {
    for (size_t at = 0; at < size; ++at) {
      for (const char byte : {'\0', '\n', '\r', '\x1a'}) {
        // A line byte just past the end must not be found.
        std::string bytes = std::string(size, 'x') + '\r';
        bytes[at] = byte;
        if (at + 1 < size) bytes[at + 1] = '\n';
        EXPECT_EQ(FindLineByte(bytes.data(), bytes.data() + size) - bytes.data(),
                  static_cast<ptrdiff_t>(at))
            << "size " << size << " byte " << int{byte} << " at " << at;
      }
      std::string others = std::string(size, 'x') + '\n';
      for (size_t i = 0; i < size; ++i) others[i] = "\t\x19\x1b\x01 \x7f\xff\x0b"[i % 8];
      EXPECT_EQ(FindLineByte(others.data(), others.data() + size), others.data() + size)
          << "size " << size;
    }
  }
}

}  // namespace
}  // namespace kestra
