#include "report/report_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "support/run_fixture.h"

namespace kestra {
namespace {

using testing::CrLfLines;
using testing::RunFixture;

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

const std::string kHeader = CrLfLines({
    "@CLS@ @NOSTOP@",
    "@0C@" + Repeat('\xCD', 79),
    "@0B@ These files were uploaded on 12-23-26 to: @0F@ @BBS@",
    "@0C@" + Repeat('\xC4', 79) + "@0A@",
});

std::string Footer(std::string_view total, std::string_view clock) {
  return CrLfLines({
      "@0C@" + Repeat('\xC4', 79),
      " @0B@A total of@0F@ " + std::string(total) + " @0B@files have been uploaded today as of " +
          std::string(clock),
      "@0C@\xD5" + Repeat('\xCD', 77) + "\xB8",
      "@0C@\xB3@1F@  BBS DAILY UPLOAD REPORT@1A@    [KESTRA v2.00]@1F@   Thanks to everyone who "
      "uploads @0C@\xB3",
      "@0C@\xD4" + Repeat('\xCD', 23) + "\xB5@0F@ Keep those uploads coming! @0C@\xC6" +
          Repeat('\xCD', 24) + "\xBE",
      " ",
      "@PAUSE@",
  });
}

const std::string kNoUploads = CrLfLines({" ", " ", " ", " ",
                                          "                     NO UPLOADS YET TODAY!", " ", " ",
                                          " ", " "});

void WriteBbs(RunFixture& f, const std::vector<std::string>& log) {
  f.dir.Write("KESTRA.EXC", CrLfLines({"3", ""}));
  f.dir.Write("KESTRA.DAT", CrLfLines({"NEWUP", "001"}));
  f.dir.Write("ACTIVITY.001", CrLfLines(log));
}

TEST(ReportWriterTest, NoUploads) {
  RunFixture f;
  WriteBbs(f, {"first line", "second line"});
  EXPECT_EQ(f.RunOnce(), 0);
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(report, kHeader + kNoUploads + Footer("0", "1:05pm"));
  EXPECT_EQ(report.size(), 764u);
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));

  RunFixture later;
  later.now.hour = 22;
  WriteBbs(later, {"first line", "second line"});
  later.RunOnce();
  EXPECT_EQ(later.dir.Read("NEWUP.BBS").size(), 765u);  // 10:05pm
}

TEST(ReportWriterTest, OneUploadAndTheTitleBox) {
  RunFixture f;
  WriteBbs(f, {"10:00 JOHN SMITH [HOMETOWN, USA] 12/23/26", "      * File [GAME.ZIP] UPLOADED (Area 2)",
               "10:30 Time on 30 min, 30 remaining."});
  f.RunOnce();
  const std::string line =
      "@0A@ GAME.ZIP@0E@ was uploaded by @0A@JOHN SMITH@0E@.....thanks@0A@ JOHN@0E@.";
  EXPECT_EQ(line.size(), 77u);
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(report, kHeader + line + "\r\n" + Footer("1", "1:05pm"));
  EXPECT_EQ(report.size(), 775u);
}

TEST(ReportWriterTest, UploadLineFields) {
  static const struct {
    const char* name;
    std::vector<std::string> log;
    std::string line;
  } cases[] = {
      {"empty first name",
       {"10:00  JOHN SMITH [HOMETOWN] 12/23/26", "      * File [GAME.ZIP] UPLOADED (Area 2)", "x"},
       "@0A@ GAME.ZIP@0E@ was uploaded by @0A@ JOHN SMITH@0E@.....thanks@0A@ @0E@."},
      {"empty file name",
       {"10:00 JOHN SMITH [HOMETOWN] 12/23/26", "      * File  [GAME.ZIP] UPLOADED (Area 2)", "x"},
       "@0A@ @0E@ was uploaded by @0A@JOHN SMITH@0E@.....thanks@0A@ JOHN@0E@."},
      {"@ in caller texts cannot form codes",
       {"10:00 @0C@EVIL @CLS@ [HOMETOWN] 12/23/26", "      * File [@PAUSE@.Z] UPLOADED (Area 2)", "x"},
       "@0A@ (at)PAUSE(at).Z@0E@ was uploaded by @0A@(at)0C(at)EVIL (at)CLS(at)@0E@.....thanks@0A@ "
       "(at)0C(at)EVIL@0E@."},
      {"long name written whole",
       {"10:00 " + std::string(300, 'N') + " X [HOMETOWN] 12/23/26",
        "      * File [GAME.ZIP] UPLOADED (Area 2)", "x"},
       "@0A@ GAME.ZIP@0E@ was uploaded by @0A@" + std::string(300, 'N') + " X@0E@.....thanks@0A@ " +
           std::string(300, 'N') + "@0E@."},
      {"bytes above 127 kept",
       {"10:00 J\x8E\x9A [HOMETOWN] 12/23/26", "      * File [\xE1\xE2.ZIP] UPLOADED (Area 2)", "x"},
       "@0A@ \xE1\xE2.ZIP@0E@ was uploaded by @0A@J\x8E\x9A@0E@.....thanks@0A@ J\x8E\x9A@0E@."},
  };
  for (const auto& c : cases) {
    RunFixture f;
    WriteBbs(f, c.log);
    f.RunOnce();
    EXPECT_EQ(f.dir.Read("NEWUP.BBS"), kHeader + c.line + "\r\n" + Footer("1", "1:05pm")) << c.name;
  }
}

TEST(ReportWriterTest, ReplacesALongerEarlierReportAndCountsExactly) {
  RunFixture f;
  f.dir.Write("NEWUP.BBS", std::string(100000, 'x'));
  std::vector<std::string> log = {"10:00 JOHN SMITH [HOMETOWN] 12/23/26"};
  for (int i = 0; i < 12; ++i) log.push_back("      * File [GAME.ZIP] UPLOADED (Area 2)");
  log.push_back("10:30 Time on 30 min, 30 remaining.");
  WriteBbs(f, log);
  f.RunOnce();
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(report.substr(0, kHeader.size()), kHeader);
  EXPECT_EQ(report.substr(report.size() - Footer("12", "1:05pm").size()), Footer("12", "1:05pm"));
  EXPECT_EQ(report.size(), kHeader.size() + 12 * 79 + Footer("12", "1:05pm").size());
}

TEST(ReportWriterTest, EmptyReportPathWritesDotBbs) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", CrLfLines({"3", ""}));
  f.dir.Write("KESTRA.DAT", CrLfLines({"", "001"}));
  f.dir.Write("ACTIVITY.001", CrLfLines({"a", "b"}));
  f.RunOnce();
  EXPECT_EQ(f.dir.Read(".BBS"), kHeader + kNoUploads + Footer("0", "1:05pm"));
}

TEST(ReportWriterTest, ReportPathWithBackslashesAndOtherCase) {
  RunFixture f;
  std::filesystem::create_directories(f.dir.path() / "bbs" / "Display");
  f.dir.Write("bbs/Display/newup.bbs", "old");
  f.dir.Write("kestra.exc", CrLfLines({"3", ""}));
  f.dir.Write("Kestra.Dat", CrLfLines({"BBS\\DISPLAY\\NEWUP", "001"}));
  f.dir.Write("activity.001", CrLfLines({"a", "b"}));
  f.RunOnce();
  EXPECT_EQ(f.dir.Read("bbs/Display/newup.bbs"), kHeader + kNoUploads + Footer("0", "1:05pm"));
}

}  // namespace
}  // namespace kestra
