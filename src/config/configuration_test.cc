/*
 * Writes small KESTRA.DAT files to a scratch directory, runs ReadConfiguration on them and
 * compares what comes back. Read turns a run into a ReadResult, which holds either the path and
 * slots or the exit that was armed when reading failed. One table checks these results, and a
 * second one checks the warning texts through WarningLinesOf. Both number their extensions from 1,
 * so an expected slot or log name shows which field it came from.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "support/reader_warnings.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

struct ReadResult {
  std::string reportPath;
  // Empty slots between filled ones are kept, so a gap in the list shows up in the comparison.
  std::vector<std::string> slots;  // up to the last filled one
  // Empty for a successful read, so a table row that leaves it out expects success.
  std::optional<FailureExit> failure = std::nullopt;

  bool operator==(const ReadResult&) const = default;
};

// Lets a failed EXPECT_EQ print the path and slots in readable form.
std::ostream& operator<<(std::ostream& out, const ReadResult& c) {
  out << "path \"" << c.reportPath << "\" slots";
  for (const std::string& slot : c.slots) out << " \"" << slot << "\"";
  if (c.failure) out << " failure " << static_cast<int>(*c.failure);
  return out;
}

// Builds the channels and the screen anew for each call, so no case can affect the next.
ReadResult Read(std::string_view bytes) {
  testing::ScratchDirectory dir;
  dir.Write("KESTRA.DAT", bytes);
  ChannelTable channels(dir.path());
  ProgressScreen screen;
  ArmedExit armedExit;
  ReadResult result;
  kestra::Configuration read;
  try {
    Warnings warnings;
    read = ReadConfiguration(channels, screen, armedExit, warnings);
  } catch (const RunFailure&) {
    // The path and slots stay empty on failure, whatever had been read by then, which is why the
    // failing rows expect "" and {}.
    result.failure = armedExit;
    return result;
  }
  // A successful read must also close its channel and leave the last exit armed; both are checked
  // here for each row that succeeds.
  EXPECT_FALSE(channels.IsOpen(kInputChannel));
  EXPECT_EQ(armedExit, FailureExit::DatMissingExtensions);
  result.reportPath = read.reportPath;
  // Ends as one more than the index of the last filled slot. "1,\r\n2,\r\n" fills indexes 0 and 2,
  // so filled is 3 and the result is "1", "", "2", without the empty field that follows.
  size_t filled = 0;
  for (size_t i = 0; i < kSlotCount; ++i) {
    if (!read.logSlots[i].empty()) filled = i + 1;
  }
  result.slots.assign(read.logSlots.begin(), read.logSlots.begin() + filled);
  return result;
}

std::string Extensions(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += std::to_string(i) + "\r\n";
  return bytes;
}

// The slots expected from Extensions(count), as long as count is at most 25.
std::vector<std::string> Slots(int count) {
  std::vector<std::string> slots;
  for (int i = 1; i <= count; ++i) slots.push_back(std::to_string(i));
  return slots;
}

// The rows cover how the path and fields are split, where reading stops, and which exit each
// failure leaves. Blanks after the last comma or line end fail the run while slots are still free,
// but do no harm once the 25th is filled.
TEST(ConfigurationTest, ReportPathAndSlots) {
  const auto missingPath = FailureExit::DatMissingPath;
  const auto missingExtensions = FailureExit::DatMissingExtensions;
  static const struct {
    const char* name;
    std::string bytes;
    ReadResult expected;
  } cases[] = {
      {"worked example", "C:\\BBS\\DISPLAY\\NEWUP\r\n1,2\r\n3", {"C:\\BBS\\DISPLAY\\NEWUP", {"1", "2", "3"}}},
      {"one line of extensions", "NEWUP\r\n1,2,3\r\n", {"NEWUP", {"1", "2", "3"}}},
      {"path taken whole", "  NEW, UP  \r\n1\r\n", {"  NEW, UP  ", {"1"}}},
      {"space then 0 accepted", " 0UP\r\n1\r\n", {" 0UP", {"1"}}},
      {"empty path", "\r\n001\r\n", {"", {"001"}}},
      {"empty line before extensions", "NEWUP\r\n\r\n1\r\n2\r\n", {"NEWUP", {"", "1", "2"}}},
      {"gap in the slots", "NEWUP\r\n1,,3\r\n", {"NEWUP", {"1", "", "3"}}},
      {"comma after each", "NEWUP\r\n1,\r\n2,\r\n", {"NEWUP", {"1", "", "2"}}},
      {"thirty extensions", "NEWUP\r\n" + Extensions(30), {"NEWUP", Slots(25)}},
      {"nothing read after the 25th", "NEWUP\r\n" + Extensions(25) + "   ", {"NEWUP", Slots(25)}},
      {"quotes and spaces removed", "NEWUP\r\n \"BBS\" , 002 \r\n", {"NEWUP", {"BBS", "002"}}},
      {"trailing empty line", "NEWUP\r\n001\r\n\r\n", {"NEWUP", {"001"}}},
      {"empty file", "", {"", {}, missingPath}},
      {"path beginning with 0", "0NEWUP\r\n1\r\n", {"", {}, missingPath}},
      {"only the path", "NEWUP\r\n", {"", {}, missingExtensions}},
      {"only the path, no line end", "NEWUP", {"", {}, missingExtensions}},
      {"spaces after the last comma", "NEWUP\r\n1,   ", {"", {}, missingExtensions}},
      {"spaces after the last line end", "NEWUP\r\n1\r\n2\r\n   ", {"", {}, missingExtensions}},
      // A line or an entry of up to 32,767 bytes is read; a longer one fails the run.
      {"longest path", std::string(32'767, 'P') + "\r\n1\r\n", {std::string(32'767, 'P'), {"1"}}},
      {"path too long", std::string(32'768, 'P') + "\r\n1\r\n", {"", {}, missingPath}},
      {"longest extension", "NEWUP\r\n1," + std::string(32'767, '2'),
       {"NEWUP", {"1", std::string(32'767, '2')}}},
      {"extension too long", "NEWUP\r\n1," + std::string(32'768, '2') + "\r\n",
       {"", {}, missingExtensions}},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.bytes), c.expected) << c.name;
}


// In the row with an empty slot and more than 25, slot 1 holds "1", slot 2 is empty and slots 3 to
// 25 take the extensions 1 to 23. The other seven lie beyond, so 30 logs are unread: five are
// named and 25 counted. An empty line right after the 25th extension ends the search, so the 26
// below it brings no warning.
TEST(ConfigurationTest, Warnings) {
  const std::string ends = ", so the list of logs ends here and ";
  static const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"two commas",
       "NEWUP\n1,,3,4\n",
       {"line 2: two commas in a row" + ends +
        "ACTIVITY.3 and ACTIVITY.4 after it are never read"}},
      {"comma after each",
       "NEWUP\r\n1,\r\n2,\r\n3\r\n",
       {"line 2: comma at the end of the line" + ends +
        "ACTIVITY.2 and ACTIVITY.3 below it are never read"}},
      {"empty first and second extension",
       "NEWUP\r\n\r\n\r\n3\r\n",
       {"line 2: empty line, so the first log looked for is 'ACTIVITY.', with no extension",
        "line 3: empty line" + ends + "ACTIVITY.3 below it is never read"}},
      {"blanks and the extension",
       "C:\\BBS\\NEWUP.bbs \t\r\n1\r\n",
       {"line 1: the report name ends in blanks, so the report is written to "
        "'C:\\BBS\\NEWUP.bbs \t.BBS'",
        "line 1: the report name ends in '.bbs', which kestra adds itself, so the report is "
        "written to 'C:\\BBS\\NEWUP.bbs \t.BBS'"}},
      {"a name that only ends in BBS", "NEWUPBBS\r\n1\r\n", {}},
      {"a blank inside the name", "NEW UP\r\n1\r\n", {}},
      {"only empty lines at the end", "NEWUP\r\n1\r\n\r\n\r\n", {}},
      {"25 then an empty line and more", "NEWUP\r\n" + Extensions(25) + "\r\n26\r\n", {}},
      {"26 and 27",
       "NEWUP\r\n" + Extensions(27),
       {"line 27: more than 25 log extensions, so the list of logs ends at 25 and ACTIVITY.26 and "
        "ACTIVITY.27 from here on are never read"}},
      {"an empty slot and more than 25",
       "NEWUP\r\n1,\r\n" + Extensions(30),
       {"line 2: comma at the end of the line" + ends +
        "ACTIVITY.1, ACTIVITY.2, ACTIVITY.3, ACTIVITY.4, ACTIVITY.5 and 25 more below it are "
        "never read"}},
      {"six named",
       "NEWUP\r\n1,,2,3,4,5,6,7\r\n",
       {"line 2: two commas in a row" + ends +
        "ACTIVITY.2, ACTIVITY.3, ACTIVITY.4, ACTIVITY.5, ACTIVITY.6 and ACTIVITY.7 after it are "
        "never read"}},
  };
  // Passes the reader itself, so the warnings come from the same function that the first test
  // calls.
  for (const auto& c : cases)
    EXPECT_EQ(WarningLinesOf("KESTRA.DAT", c.bytes, ReadConfiguration), c.expected) << c.name;
}

}  // namespace
}  // namespace kestra
