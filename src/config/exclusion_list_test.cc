#include "config/exclusion_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

// The stored entries, or {"<fail>"} when reading the list fails.
std::vector<std::string> Entries(std::string_view bytes) {
  testing::ScratchDirectory dir;
  dir.Write("KESTRA.EXC", bytes);
  ChannelTable channels(dir.path());
  ProgressScreen screen;
  ArmedExit armedExit;
  ExclusionTable table;
  try {
    Warnings warnings;
    table = ReadExclusionList(channels, screen, armedExit, warnings);
  } catch (const RunFailure&) {
    return {"<fail>"};
  }
  EXPECT_FALSE(channels.IsOpen(kInputChannel));
  EXPECT_EQ(armedExit, FailureExit::ExcNotFound);
  std::vector<std::string> entries;
  for (const std::string& entry : table) {
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

std::string Areas(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += std::to_string(i) + "\r\n";
  return bytes;
}

std::vector<std::string> Tags(int count) {
  std::vector<std::string> tags;
  for (int i = 1; i <= count; ++i) tags.push_back("(Area " + std::to_string(i) + ")");
  return tags;
}

TEST(ExclusionListTest, Fields) {
  using Tags_ = std::vector<std::string>;
  static const struct {
    const char* name;
    std::string bytes;
    Tags_ expected;
  } cases[] = {
      {"comment, two areas, empty line", "* areas left out\r\n5\r\n12\r\n\r\n",
       {"(Area 5)", "(Area 12)"}},
      {"last area ends the file", "* areas left out\r\n5\r\n12", {"(Area 5)", "(Area 12)"}},
      {"last area then line end", "* areas left out\r\n5\r\n12\r\n", {"(Area 5)", "(Area 12)"}},
      {"one area alone", "7", {"(Area 7)"}},
      {"comment alone", "* nothing excluded\r\n", {}},
      {"comment holding a comma", "* areas, sorted\r\n5\r\n", {"(Area sorted)", "(Area 5)"}},
      {"star after the first area", "5\r\n*9\r\n", {"(Area 5)", "(Area *9)"}},
      {"empty line between areas", "5\r\n\r\n6\r\n", {"(Area 5)"}},
      {"comma after each area", "5,\r\n6,\r\n", {"(Area 5)"}},
      {"areas on one line", "1,2,3\r\n\r\n", {"(Area 1)", "(Area 2)", "(Area 3)"}},
      {"spaces and quotes removed", "  5  \r\n\"Area 6, east\"\r\n",
       {"(Area 5)", "(Area Area 6, east)"}},
      {"kept as written", "012\r\n", {"(Area 012)"}},
      {"ctrl-z after the last area", "5\r\n6\x1a" "7\r\n", {"(Area 5)", "(Area 6)"}},
      {"thirty areas", Areas(30), Tags(25)},
      {"exactly 25 ending the file", Areas(25), Tags(25)},
      {"nothing read after the 25th", Areas(25) + "   ", Tags(25)},
      {"empty file", "", {"<fail>"}},
      {"only a ctrl-z", "\x1a", {"<fail>"}},
      {"only spaces", "   ", {"<fail>"}},
      {"spaces after an area line", "5\r\n   ", {"<fail>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Entries(c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace kestra
