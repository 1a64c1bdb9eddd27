/*
 * Writes reports into a scratch directory and compares the bytes read back with text built by the
 * report oracle, line ends included. The fixture takes a fresh ReportWriter through BeginReport,
 * the upload lines and FinishReport, in that order, and reads the file only afterwards, because
 * the new report replaces an earlier one only then.
 */
#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/progress_screen.h"
#include "support/report_oracle.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

using testing::ExpectedReport;
using testing::ReportFooter;
using testing::ReportHeader;
using testing::ReportUpload;

// A fixed reading keeps the header's date the same on whatever day the tests run. The footer's
// time comes from the clockStamp given to FinishReport instead.
const LocalClock kClock = [] { return LocalTime{2026, 12, 23, 13, 5, 0, 0}; };

// A report written straight through the writer, in a scratch directory.
struct ReportFixture {
  std::string Write(const std::vector<UploadEntry>& entries, std::string_view path = "NEWUP",
                    std::string_view clockStamp = "1:05pm") {
    ReportWriter writer(channels, screen);
    writer.BeginReport(path, kClock);
    for (const UploadEntry& entry : entries) writer.WriteUploadLine(entry);
    writer.FinishReport(clockStamp);
    // The total can still be read after FinishReport, which must also have closed the report
    // channel before the file is read.
    EXPECT_EQ(writer.uploadTotal(), entries.size());
    EXPECT_FALSE(channels.IsOpen(kReportChannel));
    return dir.Read(std::string(path) + ".BBS");
  }

  // Declared before channels, which is initialised from its path: members are initialised in the
  // order of their declaration.
  testing::ScratchDirectory dir;
  ChannelTable channels{dir.path()};
  ProgressScreen screen;
};

TEST(ReportWriterTest, NoUploads) {
  ReportFixture f;
  const std::string report = f.Write({});
  EXPECT_EQ(report, ExpectedReport({}));
  EXPECT_EQ(report.size(), 764u);
  ReportFixture later;
  // One more character in the stamp, 10:05pm for 1:05pm, gives one more byte: the footer does not
  // pad the time to a fixed width.
  EXPECT_EQ(later.Write({}, "NEWUP", "10:05pm").size(), 765u);
}

TEST(ReportWriterTest, OneUploadAndTheTitleBox) {
  ReportFixture f;
  const std::string report = f.Write({UploadEntry{1, "GAME.ZIP", "JOHN SMITH", "JOHN"}});
  const std::string line =
      "@0A@ GAME.ZIP@0E@ was uploaded by @0A@JOHN SMITH@0E@.....thanks@0A@ JOHN@0E@.";
  EXPECT_EQ(line.size(), 77u);
  EXPECT_EQ(report, ReportHeader() + line + "\r\n" + ReportFooter(1));
  // The line and its CR LF take 77 + 2 = 79 bytes, which leaves 696 for the header and a footer
  // with a one-digit total.
  EXPECT_EQ(report.size(), 775u);
}

TEST(ReportWriterTest, UploadLineFields) {
  // The first name that starts with a zero byte is given with its length, 5, since a plain literal
  // would end at that byte. In the last case byte 126 stays "~" while 127 in the full name becomes
  // "?".
  static const struct {
    const char* name;
    UploadEntry entry;
    std::string line;
  } cases[] = {
      {"empty first name",
       {1, "GAME.ZIP", " JOHN SMITH", ""},
       "@0A@ GAME.ZIP@0E@ was uploaded by @0A@ JOHN SMITH@0E@.....thanks@0A@ @0E@."},
      {"empty file name",
       {1, "", "JOHN SMITH", "JOHN"},
       "@0A@ @0E@ was uploaded by @0A@JOHN SMITH@0E@.....thanks@0A@ JOHN@0E@."},
      {"@ in caller texts cannot form codes",
       {1, "@PAUSE@.Z", "@0C@EVIL @CLS@", "@0C@EVIL"},
       "@0A@ (at)PAUSE(at).Z@0E@ was uploaded by @0A@(at)0C(at)EVIL (at)CLS(at)@0E@.....thanks@0A@ "
       "(at)0C(at)EVIL@0E@."},
      {"bytes above 127 kept",
       {1, "\xE1\xE2.ZIP", "J\x8E\x9A", "J\x8E\x9A"},
       "@0A@ \xE1\xE2.ZIP@0E@ was uploaded by @0A@J\x8E\x9A@0E@.....thanks@0A@ J\x8E\x9A@0E@."},
      {"an escape sequence and a bell in the file name",
       {1, "\x1b[2J\x07X.ZIP", "JOHN SMITH", "JOHN"},
       "@0A@ ?[2J?X.ZIP@0E@ was uploaded by @0A@JOHN SMITH@0E@.....thanks@0A@ JOHN@0E@."},
      {"control bytes in the full name",
       {1, "GAME.ZIP", "JO\tHN\r\nSM\x7fITH\x01\x1f", "JOHN"},
       "@0A@ GAME.ZIP@0E@ was uploaded by @0A@JO?HN??SM?ITH??@0E@.....thanks@0A@ JOHN@0E@."},
      {"control bytes in the first name",
       {1, "GAME.ZIP", "JOHN SMITH", std::string_view("\0\x1b\x0cJ\x7f", 5)},
       "@0A@ GAME.ZIP@0E@ was uploaded by @0A@JOHN SMITH@0E@.....thanks@0A@ ???J?@0E@."},
      {"control bytes beside @ and bytes above 127",
       {1, "\x1b@\x80\xff\x7e", "\x7f@", "@\x1f\xb3"},
       "@0A@ ?(at)\x80\xff~@0E@ was uploaded by @0A@?(at)@0E@.....thanks@0A@ (at)?\xb3@0E@."},
  };
  for (const auto& c : cases) {
    ReportFixture f;
    EXPECT_EQ(f.Write({c.entry}), ReportHeader() + c.line + "\r\n" + ReportFooter(1)) << c.name;
  }
  // The names add 302 and 300 bytes to the 63 of the rest of the line: 665 bytes, none of which
  // may be cut.
  const std::string longName = std::string(300, 'N') + " X";
  const std::string firstName(300, 'N');
  ReportFixture f;
  EXPECT_EQ(f.Write({UploadEntry{1, "GAME.ZIP", longName, firstName}}),
            ExpectedReport({ReportUpload{"GAME.ZIP", longName, firstName}}))
      << "long name written whole";
}

TEST(ReportWriterTest, ReplacesALongerEarlierReportAndCountsExactly) {
  ReportFixture f;
  // Far longer than the new report, so bytes left over from the earlier file would show after its
  // end.
  f.dir.Write("NEWUP.BBS", std::string(100000, 'x'));
  const std::vector<UploadEntry> entries(12, UploadEntry{1, "GAME.ZIP", "JOHN SMITH", "JOHN"});
  const std::string report = f.Write(entries);
  EXPECT_EQ(report, ExpectedReport(std::vector<ReportUpload>(
                        12, ReportUpload{"GAME.ZIP", "JOHN SMITH", "JOHN"})));
  EXPECT_EQ(report.size(), ReportHeader().size() + size_t{12} * 79 + ReportFooter(12).size());
}

// Each line carries its own call's names, also where a call has the names of an earlier one,
// and the uploads of one call share theirs.
TEST(ReportWriterTest, EachUploadLineHasTheNamesOfItsCall) {
  // Call 3 repeats the names of call 1 after call 2 has come between, so a tail kept from call 2
  // would show in the line of D.ZIP. Call 4 has empty names, which must replace the tail before
  // them too.
  ReportFixture f;
  const std::string report = f.Write({UploadEntry{1, "A.ZIP", "JOHN SMITH", "JOHN"},
                                      UploadEntry{1, "B.ZIP", "JOHN SMITH", "JOHN"},
                                      UploadEntry{2, "C.ZIP", "MARY@ JONES", "MARY@"},
                                      UploadEntry{3, "D.ZIP", "JOHN SMITH", "JOHN"},
                                      UploadEntry{4, "E.ZIP", "", ""}});
  EXPECT_EQ(report, ExpectedReport({ReportUpload{"A.ZIP", "JOHN SMITH", "JOHN"},
                                    ReportUpload{"B.ZIP", "JOHN SMITH", "JOHN"},
                                    ReportUpload{"C.ZIP", "MARY(at) JONES", "MARY(at)"},
                                    ReportUpload{"D.ZIP", "JOHN SMITH", "JOHN"},
                                    ReportUpload{"E.ZIP", "", ""}}));
}

TEST(ReportWriterTest, EmptyReportPathWritesDotBbs) {
  ReportFixture f;
  EXPECT_EQ(f.Write({}, ""), ExpectedReport({}));
}

TEST(ReportWriterTest, ReportPathWithBackslashesAndOtherCase) {
  ReportFixture f;
  // The host's names differ in case from the report path, so the report must land in the file
  // already there. The fixture's Write is not used because it reads back by the path as given.
  std::filesystem::create_directories(f.dir.path() / "bbs" / "Display");
  f.dir.Write("bbs/Display/newup.bbs", "old");
  ReportWriter writer(f.channels, f.screen);
  writer.BeginReport("BBS\\DISPLAY\\NEWUP", kClock);
  writer.FinishReport("1:05pm");
  EXPECT_EQ(f.dir.Read("bbs/Display/newup.bbs"), ExpectedReport({}));
}

}  // namespace
}  // namespace kestra
