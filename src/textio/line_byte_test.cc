#include "textio/line_byte.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/scan_path.h"

namespace kestra {
namespace {

struct Search {
  const char* name;
  LineByteSearch find;
  bool runs;
};

// Every search, each marked with whether this processor runs it.
std::vector<Search> Searches() {
  std::vector<Search> searches{{"plain", FindLineBytePlainly, true}};
#if defined(__x86_64__)
  searches.push_back({"avx2", FindLineByteAvx2, ProcessorRuns(ScanPath::Avx2)});
#endif
  return searches;
}

// Each of the four line bytes, and the low bytes that are not line bytes, at every place of
// stretches around the 32-byte steps; nothing read outside the stretch.
TEST(LineByteTest, FindsTheFirstNulLfCrOrCtrlZ) {
  for (const Search& search : Searches()) {
    if (!search.runs) {
      std::printf("this processor cannot run the %s search: skipped\n", search.name);
      continue;
    }
    for (size_t size = 0; size <= 70; ++size) {
      for (size_t at = 0; at < size; ++at) {
        for (const char byte : {'\0', '\n', '\r', '\x1a'}) {
          // A line byte just past the end must not be found.
          std::string bytes = std::string(size, 'x') + '\r';
          bytes[at] = byte;
          if (at + 1 < size) bytes[at + 1] = '\n';
          EXPECT_EQ(search.find(bytes.data(), bytes.data() + size) - bytes.data(),
                    static_cast<ptrdiff_t>(at))
              << search.name << " size " << size << " byte " << int{byte} << " at " << at;
        }
        std::string others = std::string(size, 'x') + '\n';
        for (size_t i = 0; i < size; ++i) others[i] = "\t\x19\x1b\x01 \x7f\xff\x0b"[i % 8];
        EXPECT_EQ(search.find(others.data(), others.data() + size), others.data() + size)
            << search.name << " size " << size;
      }
    }
  }
}

}  // namespace
}  // namespace kestra
