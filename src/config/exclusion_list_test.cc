/*
 * Runs ReadExclusionList on small KESTRA.EXC files and checks the stored entries, the warnings,
 * the line kept for each entry and the failure text of an empty file. ListFile owns all that one
 * read needs, and Entries reduces a read to its filled entries or a "<fail>" mark. The warnings go
 * through ReadList instead, which gives the reader the shape that WarningLinesOf calls.
 */
#include "config/exclusion_list.h"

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

// Drops the entry lines, which the warning rows do not compare. The array can start uninitialised
// because ReadExclusionList clears it before anything else.
ExclusionTable ReadList(ChannelTable& channels, ProgressScreen& screen, ArmedExit& armedExit,
                        Warnings& warnings) {
  ExclusionLines lines;
  return ReadExclusionList(channels, screen, armedExit, warnings, lines);
}

// KESTRA.EXC holding bytes in a scratch directory, and what reading it takes and gives.
struct ListFile {
  // The members are built before this body runs, so dir exists although it is declared further
  // down.
  explicit ListFile(std::string_view bytes) { dir.Write("KESTRA.EXC", bytes); }
  ExclusionTable Read() { return ReadExclusionList(channels, screen, armedExit, warnings, lines); }

  // Has to stay above channels: members are built in the order of declaration, and channels takes
  // its path from dir. They are destroyed in reverse, so channels goes before the directory.
  testing::ScratchDirectory dir;
  ChannelTable channels{dir.path()};
  ProgressScreen screen;
  ArmedExit armedExit;
  Warnings warnings;
  ExclusionLines lines{};
};

// The stored entries, or {"<fail>"} when reading the list fails.
std::vector<std::string> Entries(std::string_view bytes) {
  ListFile file(bytes);
  // Declared outside the try because the entries are collected after it.
  ExclusionTable table;
  try {
    table = file.Read();
  } catch (const RunFailure&) {
    return {"<fail>"};
  }
  // On success the input channel must be closed and the one exit the reader arms must still be
  // set.
  EXPECT_FALSE(file.channels.IsOpen(kInputChannel));
  EXPECT_EQ(file.armedExit, FailureExit::ExcNotFound);
  std::vector<std::string> entries;
  // A stored entry holds at least "(Area " and ")", so skipping empty strings drops just the
  // unused places.
  for (const std::string& entry : table) {
    if (!entry.empty()) entries.push_back(entry);
  }
  return entries;
}

// One area to a line with no comment above, so area n stands on line n.
std::string Areas(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += std::to_string(i) + "\r\n";
  return bytes;
}

// The entries expected from Areas(count), for a count of at most 25.
std::vector<std::string> Tags(int count) {
  std::vector<std::string> tags;
  for (int i = 1; i <= count; ++i) tags.push_back("(Area " + std::to_string(i) + ")");
  return tags;
}

// A star makes a comment only before the first area, and a comment is a field like any other, so a
// comma ends it: "* areas, sorted" skips "* areas" and stores "sorted" as an area. The longest
// comment has 32,765 letters because its star and blank count towards the 32,767 bytes.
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
      // An entry of up to 32,767 bytes is read; a longer one fails the run, a comment too.
      {"longest comment", "* " + std::string(32'765, 'c') + "\r\n5\r\n", {"(Area 5)"}},
      {"comment too long", "* " + std::string(32'766, 'c') + "\r\n5\r\n", {"<fail>"}},
      {"longest area", "5\r\n" + std::string(32'767, '7'),
       {"(Area 5)", "(Area " + std::string(32'767, '7') + ")"}},
      {"area too long", "5\r\n" + std::string(32'768, '7') + "\r\n", {"<fail>"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Entries(c.bytes), c.expected) << c.name;
}


TEST(ExclusionListTest, Warnings) {
  const std::string ends = ", so the list of left-out areas ends here and ";
  static const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> expected;
  } cases[] = {
      {"LF lines, empty line third",
       "* x\n9\n\n14\n20\n",
       {"line 3: empty line" + ends + "areas 14 and 20 below it are published"}},
      {"comments after the empty line are no areas",
       "\r\n* private\r\n9\r\n",
       {"line 1: empty line" + ends + "area 9 below it is published"}},
      {"a star after an area is one",
       "9\r\n\r\n*7\r\n",
       {"line 2: empty line" + ends + "area *7 below it is published"}},
      {"comma at the start of a line",
       "9\r\n,14\r\n",
       {"line 2: comma at the start of the line" + ends + "area 14 after it is published"}},
      {"three numbers and a tab",
       "9 14\t20\r\n",
       {"line 1: area '9 14\t20' holds a blank between numbers, so it is one area of that name "
        "and areas 9, 14 and 20 are published"}},
      {"a quoted area across lines counts its lines",
       "\"a\r\nb\"\r\n9 14\r\n",
       {"line 3: area '9 14' holds a blank between numbers, so it is one area of that name and "
        "areas 9 and 14 are published"}},
      {"words with blanks", "Sysop Only\r\nArea 9\r\n9a 14\r\n", {}},
      {"only empty lines after the list", "9\r\n\r\n\r\n\n", {}},
      {"spaces after the empty line", "9\r\n\r\n   ", {}},
      {"the 25th ends the file", Areas(25), {}},
      {"a 26th after an empty line is not counted", Areas(25) + "\r\n26\r\n", {}},
      {"a 26th and a 27th",
       Areas(27),
       {"line 26: more than 25 areas, so the list ends at 25 and areas 26 and 27 from here on "
        "are published"}},
      {"an empty file", "", {"<fail>"}},
  };
  // A read that fails is expected to come back as the single line "<fail>", as in Entries.
  for (const auto& c : cases)
    EXPECT_EQ(WarningLinesOf("KESTRA.EXC", c.bytes, ReadList), c.expected) << c.name;
}

// Each entry's line, as the warnings about it name it, and the area as the sysop typed it.
TEST(ExclusionListTest, EachAreaKeepsItsLine) {
  ListFile file("* areas\r\n\"quoted\"\r\n* not a comment\r\n09,SYSOP\r\n\r\n7\r\n");
  // Fills the array with a value the reader never stores, so the zeros expected for unused entries
  // prove that the read cleared it.
  file.lines.fill(-1);
  const ExclusionTable table = file.Read();
  EXPECT_EQ(table[0], "(Area quoted)");
  EXPECT_EQ(TypedArea(table[3]), "SYSOP");
  const ExclusionLines expected = {2, 3, 4, 4};  // the rest 0
  EXPECT_EQ(file.lines, expected);
}

TEST(ExclusionListTest, AnEmptyFileSaysHowToLeaveNoAreaOut) {
  ListFile file("");
  try {
    file.Read();
    // Reached only when nothing was thrown; without it a read that succeeds would pass the test
    // unnoticed.
    ADD_FAILURE() << "read";
  } catch (const RunFailure& failure) {
    // The cause names the file by its full path in the scratch directory, so the expected text is
    // put together at run time.
    EXPECT_EQ(failure.cause(), "cannot read '" + (file.dir.path() / "KESTRA.EXC").string() +
                                   "': the file is empty; to leave no area out, keep a '*' "
                                   "comment line in it");
  }
}

}  // namespace
}  // namespace kestra
