/*
 * Runs CallScanner over small logs and compares the uploads that reach a recording sink, and the
 * exit left armed, with what is expected. ScanFixture joins the scanner to its sink, screen and
 * exclusions, and turns a list of lines into a log in memory. The scanner keeps its held file name
 * between scans, so table cases take a fresh fixture, while the carry-over test scans twice with
 * one. The last test goes through ChannelTable and a scratch directory instead, to cover opening
 * and closing.
 */
#include "logs/activity_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "logs/upload_entry.h"
#include "support/memory_reader.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

// Keeps each upload as "file/full name/first name".
class RecordingSink : public UploadSink {
 public:
  // The entry's fields are views that may point into the log's buffer, so they are copied into a
  // string before the call returns.
  void TakeUpload(const UploadEntry& entry) override {
    uploads.push_back(std::string(entry.fileName) + "/" + std::string(entry.fullName) + "/" +
                      std::string(entry.firstName));
  }
  std::vector<std::string> uploads;
};

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// Area 3 is excluded.
struct ScanFixture {
  ScanFixture() { exclusions[0] = "(Area 3)"; }

  // The reader is gone when this returns, so anything the scanner carries into a second Scan must
  // be its own copy.
  void Scan(const std::vector<std::string>& lines) {
    const auto log = testing::ReaderOver(CrLfLines(lines));
    scanner.ScanActivityLog(*log);
  }

  ExclusionTable exclusions;
  RecordingSink sink;
  ProgressScreen screen;
  ArmedExit armedExit;
  // Declared last because it takes references to the members above, which must be constructed
  // first. The path is left at its default, FastestScanPath().
  CallScanner scanner{exclusions, sink, screen, armedExit};
};

// The "[" is at index 17, so the full name is the 10 characters from index 6, "JANE Q DOE", and
// the first name stops at its first space.
const std::string kJane = "14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91";
const std::string kBob = "09:03 BOB SMITH [SPRINGFIELD, IL] 12/23/26";
// The scanner knows this line by its last 10 characters, "remaining."; the time and minutes play
// no part.
const std::string kEnd = "15:01 Time on 27 min, 33 remaining.";
std::string Upload(std::string_view file, std::string_view area) {
  return "      * File [" + std::string(file) + "] UPLOADED (Area " + std::string(area) + ")";
}

struct ScanCase {
  const char* name;
  std::vector<std::string> log;
  std::vector<std::string> expected;
};

void ExpectUploads(const ScanCase& c) {
  ScanFixture f;
  f.Scan(c.log);
  EXPECT_EQ(f.sink.uploads, c.expected) << c.name;
}

// The "File  [X.ZIP]" lines, with two spaces, count as uploads but give no name, so the held one
// is reported; "/BOB SMITH/BOB" means it was empty. An excluded area leaves the call without
// EndCall, so a held name outlives it. In the NUL case the explicit lengths 28 and 41 keep the NUL
// inside the string, and the header is accepted because the lone CR ends its line before "noise".
TEST(ActivityLogTest, Calls) {
  const ScanCase cases[] = {
      {"one call", {"noise", kJane, "menu", Upload("GAMES12.ZIP", "5"), kEnd},
       {"GAMES12.ZIP/JANE Q DOE/JANE"}},
      {"upload outside a call is ignored", {Upload("A.ZIP", "5"), kJane, kEnd, Upload("B.ZIP", "5")},
       {}},
      {"upload on the last line counts", {kJane, Upload("LAST.ZIP", "5")}, {"LAST.ZIP/JANE Q DOE/JANE"}},
      {"header on the last line", {"noise", kJane}, {}},
      {"log of one line", {kJane}, {}},
      {"header not recognised: trailing space", {kJane + " ", Upload("A.ZIP", "5"), kEnd}, {}},
      {"second header inside a call is an ordinary line",
       {kJane, kBob, Upload("A.ZIP", "5"), kEnd}, {"A.ZIP/JANE Q DOE/JANE"}},
      {"excluded area abandons the rest of the call",
       {kJane, Upload("A.ZIP", "3"), Upload("B.ZIP", "5"), kEnd, kBob, Upload("C.ZIP", "5"), kEnd},
       {"C.ZIP/BOB SMITH/BOB"}},
      {"exclusion is exact",
       {kJane, Upload("A.ZIP", "03"), "      * File [B.ZIP] UPLOADED (area 3)", kEnd},
       {"A.ZIP/JANE Q DOE/JANE", "B.ZIP/JANE Q DOE/JANE"}},
      {"held file name reused within a call",
       {kJane, Upload("FIRST.ZIP", "5"), "      * File  [X.ZIP] UPLOADED (Area 1)", kEnd},
       {"FIRST.ZIP/JANE Q DOE/JANE", "FIRST.ZIP/JANE Q DOE/JANE"}},
      {"held file name cleared by a terminator",
       {kJane, Upload("FIRST.ZIP", "5"), kEnd, kBob, "      * File  [X.ZIP] UPLOADED (Area 1)", kEnd},
       {"FIRST.ZIP/JANE Q DOE/JANE", "/BOB SMITH/BOB"}},
      {"held file name survives an abandoned call",
       {kJane, Upload("FIRST.ZIP", "5"), Upload("SKIP.ZIP", "3"), kEnd, kBob,
        "      * File  [X.ZIP] UPLOADED (Area 1)", kEnd},
       {"FIRST.ZIP/JANE Q DOE/JANE", "FIRST.ZIP/BOB SMITH/BOB"}},
      {"excluded area decides before the missing closing bracket",
       {kJane, "      * File [GAMES12.ZIP UPLOADED (Area 3)", Upload("B.ZIP", "5"), kEnd}, {}},
      {"no area tag: recorded, never excluded",
       {kJane, "      * File [GAMES12.ZIP] UPLOADED", kEnd}, {"GAMES12.ZIP/JANE Q DOE/JANE"}},
      {"file name with a bracket", {kJane, Upload("ABCDE(1).ZIP", "3"), kEnd},
       {"ABCDE(1).ZIP/JANE Q DOE/JANE"}},
      {"file names too long or too short are not counted",
       {kJane, Upload("ABCDEFGHI.ZIP", "5"), Upload("AB", "5"), kEnd}, {}},
      {"odd headers never end the run",
       {"1", "12", "1:/", "14:3[ JANE 08/15/91", "14:32  [ANYTOWN] 08/15/91", "2:/:/",
        "14:32 CHER [LAS VEGAS, NV] 08/15/91", Upload("BELIEVE.MP3", "5"), kEnd},
       {"BELIEVE.MP3/CHER/CHER"}},
      {"NUL bytes and lone CRs",
       {std::string("14:32 JA\0NE DOE [X] 08/15/91", 28) + "\rnoise",
        std::string("      * File [NU\0L.ZIP] UPLOADED (Area 5)", 41), kEnd},
       {"NUL.ZIP/JANE DOE/JANE"}},
  };
  for (const auto& c : cases) ExpectUploads(c);
}

// The first log ends inside Jane's call, so EndCall never clears FIRST.ZIP. The second scan still
// starts by seeking a header: OUTSIDE.ZIP is ignored, and Bob's nameless upload takes the held
// name.
TEST(ActivityLogTest, EachLogStartsOutsideACallAndTheHeldFileNameCarriesOver) {
  ScanFixture f;
  f.Scan({kJane, Upload("FIRST.ZIP", "5")});  // no terminator
  f.Scan({Upload("OUTSIDE.ZIP", "5"), kBob, "      * File  [X.ZIP] UPLOADED (Area 1)", kEnd});
  EXPECT_EQ(f.sink.uploads,
            (std::vector<std::string>{"FIRST.ZIP/JANE Q DOE/JANE", "FIRST.ZIP/BOB SMITH/BOB"}));
}

// Opening a call arms nothing by itself, so a header on the last line leaves the exit empty; the
// line after it makes the difference.
TEST(ActivityLogTest, QuietIsArmedFromTheFirstLineInsideACall) {
  static const struct {
    const char* name;
    std::vector<std::string> log;
    ArmedExit armed;
  } cases[] = {
      {"no call", {"noise", "more noise"}, std::nullopt},
      {"header on the last line", {"noise", kJane}, std::nullopt},
      {"a line inside a call", {kJane, "menu"}, FailureExit::Quiet},
      {"stays armed after the call", {kJane, "menu", kEnd, "noise"}, FailureExit::Quiet},
  };
  for (const auto& c : cases) {
    ScanFixture f;
    f.Scan(c.log);
    EXPECT_EQ(f.armedExit, c.armed) << c.name;
  }
}

TEST(ActivityLogTest, ReadActivityLogOpensAndClosesTheLog) {
  testing::ScratchDirectory dir;
  dir.Write("activity.001", CrLfLines({kJane, Upload("A.ZIP", "5"), kEnd}));
  ChannelTable channels(dir.path());
  ScanFixture f;
  f.scanner.ReadActivityLog(channels, "001");
  EXPECT_EQ(f.sink.uploads, std::vector<std::string>{"A.ZIP/JANE Q DOE/JANE"});
  EXPECT_FALSE(channels.IsOpen(kInputChannel));
  EXPECT_THROW(f.scanner.ReadActivityLog(channels, "002"), RunFailure);
  // The first log's upload line had armed Quiet, so finding LogNotFound here shows that it is
  // armed anew before the open that throws.
  EXPECT_EQ(f.armedExit, FailureExit::LogNotFound);
}

}  // namespace
}  // namespace kestra
