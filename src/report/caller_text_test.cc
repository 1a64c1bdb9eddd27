#include "report/caller_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/report_oracle.h"

namespace kestra {
namespace {

// CopyCallerText's bytes for text, checked to leave the bytes after its end as they were.
std::string Copied(std::string_view text) {
  std::string out(CallerTextRoom(text.size()) + 16, '\xAA');
  const char* end = CopyCallerText(text, out.data());
  const size_t written = static_cast<size_t>(end - out.data());
  EXPECT_LE(written, CallerTextRoom(text.size()));
  EXPECT_EQ(out.substr(written), std::string(out.size() - written, '\xAA')) << "wrote past its end";
  return out.substr(0, written);
}

TEST(CallerTextTest, EveryLengthWithARewrittenByteAtEveryPlace) {
  // The bytes next to the edges of what needs rewriting, and the PC characters that stay.
  static const char kRewritten[] = {'@', '\0', '\x1f', '\x7f', '\x1b', '\r'};
  static const char kKept[] = {' ', '?', '\x7e', '\x80', '\xff', 'A'};
  for (size_t size = 0; size <= 40; ++size) {
    std::string text;
    for (size_t i = 0; i < size; ++i) text += static_cast<char>('A' + i % 26);
    EXPECT_EQ(Copied(text), text) << "size " << size;
    for (size_t at = 0; at < size; ++at) {
      for (const char byte : kRewritten) {
        std::string marked = text;
        marked[at] = byte;
        EXPECT_EQ(Copied(marked), testing::ShownCallerText(marked))
            << "size " << size << " byte " << +byte << " at " << at;
        // A second one further on, in the same word or the next.
        if (at + 5 < size) marked[at + 5] = '@';
        EXPECT_EQ(Copied(marked), testing::ShownCallerText(marked))
            << "size " << size << " at " << at;
      }
      for (const char byte : kKept) {
        std::string marked = text;
        marked[at] = byte;
        EXPECT_EQ(Copied(marked), marked) << "size " << size << " byte " << +byte;
      }
    }
  }
}

TEST(CallerTextTest, WholeTextOfRewrittenBytes) {
  EXPECT_EQ(Copied(std::string(19, '@')), testing::ShownCallerText(std::string(19, '@')));
  EXPECT_EQ(Copied(std::string(13, '\x01')), std::string(13, '?'));
}

}  // namespace
}  // namespace kestra
