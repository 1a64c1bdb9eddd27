#include "logs/activity_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_fixture.h"

namespace kestra {
namespace {

using testing::CrLfLines;
using testing::ErrorEntry;
using testing::RunFixture;

// The upload lines of a report, each shortened to "file/full name/first name".
std::vector<std::string> Uploads(const std::string& report) {
  static constexpr std::string_view kLead = "@0A@ ";
  static constexpr std::string_view kBy = "@0E@ was uploaded by @0A@";
  static constexpr std::string_view kThanks = "@0E@.....thanks@0A@ ";
  static constexpr std::string_view kEnd = "@0E@.\r";
  std::vector<std::string> uploads;
  size_t start = 0;
  for (size_t end = report.find('\n'); end != std::string::npos; end = report.find('\n', start)) {
    std::string_view line(report.data() + start, end - start);
    start = end + 1;
    if (!line.starts_with(kLead) || !line.ends_with(kEnd)) continue;
    line.remove_prefix(kLead.size());
    line.remove_suffix(kEnd.size());
    const size_t by = line.find(kBy);
    const size_t thanks = line.find(kThanks);
    uploads.push_back(std::string(line.substr(0, by)) + "/" +
                      std::string(line.substr(by + kBy.size(), thanks - by - kBy.size())) + "/" +
                      std::string(line.substr(thanks + kThanks.size())));
  }
  return uploads;
}

const std::string kJane = "14:32 JANE Q DOE [ANYTOWN, USA] 08/15/91";
const std::string kBob = "09:03 BOB SMITH [SPRINGFIELD, IL] 12/23/26";
const std::string kEnd = "15:01 Time on 27 min, 33 remaining.";
std::string Upload(std::string_view file, std::string_view area) {
  return "      * File [" + std::string(file) + "] UPLOADED (Area " + std::string(area) + ")";
}

struct ScanCase {
  const char* name;
  std::vector<std::string> log;
  std::vector<std::string> expected;
};

void ExpectUploads(const ScanCase& c, std::string_view exclusions = "3\r\n\r\n") {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", exclusions);
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");
  f.dir.Write("ACTIVITY.001", CrLfLines(c.log));
  EXPECT_EQ(f.RunOnce(), 0);
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR")) << c.name << ": " << f.dir.Read("KESTRA.ERR");
  EXPECT_EQ(Uploads(f.dir.Read("NEWUP.BBS")), c.expected) << c.name;
}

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

TEST(ActivityLogTest, SlotsAreVisitedInOrderUpToTheFirstEmptyOne) {
  static const struct {
    const char* name;
    std::string configuration;
    std::vector<std::string> expected;
  } cases[] = {
      {"two slots", "NEWUP\r\n001\r\n002\r\n", {"ONE.ZIP/JANE Q DOE/JANE", "TWO.ZIP/BOB SMITH/BOB"}},
      {"same log twice", "NEWUP\r\n001,001\r\n", {"ONE.ZIP/JANE Q DOE/JANE", "ONE.ZIP/JANE Q DOE/JANE"}},
      {"gap stops the visit", "NEWUP\r\n001,,002\r\n", {"ONE.ZIP/JANE Q DOE/JANE"}},
      {"empty first slot still visited", "NEWUP\r\n\r\n002\r\n", {"DOT.ZIP/BOB SMITH/BOB", "TWO.ZIP/BOB SMITH/BOB"}},
      {"reverse order", "NEWUP\r\n002\r\n001\r\n", {"TWO.ZIP/BOB SMITH/BOB", "ONE.ZIP/JANE Q DOE/JANE"}},
  };
  for (const auto& c : cases) {
    RunFixture f;
    f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
    f.dir.Write("KESTRA.DAT", c.configuration);
    f.dir.Write("ACTIVITY.001", CrLfLines({kJane, Upload("ONE.ZIP", "5"), kEnd}));
    f.dir.Write("ACTIVITY.002", CrLfLines({kBob, Upload("TWO.ZIP", "5"), kEnd}));
    f.dir.Write("ACTIVITY.", CrLfLines({kBob, Upload("DOT.ZIP", "5"), kEnd}));
    f.RunOnce();
    EXPECT_FALSE(f.dir.Exists("KESTRA.ERR")) << c.name;
    EXPECT_EQ(Uploads(f.dir.Read("NEWUP.BBS")), c.expected) << c.name;
  }
}

TEST(ActivityLogTest, EachLogStartsOutsideACallAndTheHeldFileNameCarriesOver) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n002\r\n");
  f.dir.Write("ACTIVITY.001", CrLfLines({kJane, Upload("FIRST.ZIP", "5")}));  // no terminator
  f.dir.Write("ACTIVITY.002", CrLfLines({Upload("OUTSIDE.ZIP", "5"), kBob,
                                         "      * File  [X.ZIP] UPLOADED (Area 1)", kEnd}));
  f.RunOnce();
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
  EXPECT_EQ(Uploads(f.dir.Read("NEWUP.BBS")),
            (std::vector<std::string>{"FIRST.ZIP/JANE Q DOE/JANE", "FIRST.ZIP/BOB SMITH/BOB"}));
}

TEST(ActivityLogTest, AllTwentyFiveSlotsNamingOneLog) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  std::string configuration = "NEWUP\r\n";
  for (int i = 0; i < 26; ++i) configuration += "bbs\r\n";
  f.dir.Write("KESTRA.DAT", configuration);
  f.dir.Write("ACTIVITY.BBS", CrLfLines({kJane, Upload("ONE.ZIP", "5"), kEnd}));
  f.RunOnce();
  EXPECT_FALSE(f.dir.Exists("KESTRA.ERR"));
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(Uploads(report), std::vector<std::string>(25, "ONE.ZIP/JANE Q DOE/JANE"));
  EXPECT_NE(report.find("A total of@0F@ 25 @0B@"), std::string::npos);
}

TEST(ActivityLogTest, MissingSecondLogKeepsTheFirstLogsLines) {
  RunFixture f;
  f.dir.Write("KESTRA.EXC", "3\r\n\r\n");
  f.dir.Write("KESTRA.DAT", "NEWUP\r\n001\r\n002\r\n");
  f.dir.Write("ACTIVITY.001", CrLfLines({kJane, Upload("ONE.ZIP", "5"), kEnd}));
  f.RunOnce();
  const std::string report = f.dir.Read("NEWUP.BBS");
  EXPECT_EQ(Uploads(report), std::vector<std::string>{"ONE.ZIP/JANE Q DOE/JANE"});
  EXPECT_EQ(report.find("A total of"), std::string::npos);
  EXPECT_EQ(f.dir.Read("KESTRA.ERR"), ErrorEntry("KESTRA could not find ACTIVITY.002"));
}

}  // namespace
}  // namespace kestra
