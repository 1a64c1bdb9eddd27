// KESTRA.DAT and KESTRA.EXC as text editors save them: CR LF, LF, LF CR or CR line ends, with
// or without a UTF-8 byte-order mark, all read alike. The logs keep the CR rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// The lines joined with the given line end after each.
std::string Lines(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

const std::vector<std::string> kExclusionLines = {"* Areas left out of the report", "9", "14", ""};
const std::vector<std::string> kConfigurationLines = {"DISPLAY\\NEWUP", "001", "002,003"};

struct FileForm {
  const char* name;
  std::string_view mark;
  std::string_view lineEnd;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

const FileForm kForms[] = {
    {"CR LF", "", "\r\n"},
    {"LF", "", "\n"},
    {"LF CR", "", "\n\r"},
    {"CR", "", "\r"},
    {"byte-order mark and CR LF", kByteOrderMark, "\r\n"},
    {"byte-order mark and LF", kByteOrderMark, "\n"},
};

// One run with both files in the given form; the report it wrote.
std::string ReportOfForm(const FileForm& form, const RunClock*& clock, BbsDirectory& bbs) {
  bbs.Write("KESTRA.EXC", std::string(form.mark) + Lines(kExclusionLines, form.lineEnd));
  bbs.Write("KESTRA.DAT", std::string(form.mark) + Lines(kConfigurationLines, form.lineEnd));
  bbs.Write("ACTIVITY.001",
            LogCall("JANE Q DOE", {LogUploadLine("GAMES12.ZIP", 3), LogUploadLine("PRIV.ARJ", 9)}) +
                LogCall("BOB SMITH", {LogUploadLine("SECRET.ZIP", 14)}));
  bbs.Write("ACTIVITY.002", LogCall("SUE LEE", {LogUploadLine("ANSIART.ZIP", 12)}));
  bbs.Write("ACTIVITY.003", LogCall("KEN KENNY", {LogUploadLine("QMODEM.ZIP", 1)}));
  fs::create_directories(bbs.path() / "DISPLAY");
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0) << form.name;
  EXPECT_EQ(result.err, "") << form.name;
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << form.name << ": " << bbs.Read("KESTRA.ERR");
  clock = &bbs.clock();
  return bbs.Read("DISPLAY/NEWUP.BBS");
}

TEST(EditorFiles, EveryFormGivesTheSameReport) {
  const std::string body = ReportUploadLine("GAMES12.ZIP", "JANE Q DOE", "JANE") +
                           ReportUploadLine("ANSIART.ZIP", "SUE LEE", "SUE") +
                           ReportUploadLine("QMODEM.ZIP", "KEN KENNY", "KEN");
  std::vector<std::string> reports;
  for (const FileForm& form : kForms) {
    BbsDirectory bbs;
    const RunClock* clock = nullptr;
    reports.push_back(ReportOfForm(form, clock, bbs));
    EXPECT_EQ(CheckFinishedReport(reports.back(), body, 3, *clock), "") << form.name;
  }
  for (size_t i = 1; i < reports.size(); ++i) {
    EXPECT_EQ(reports[i], reports[0]) << kForms[i].name << " against " << kForms[0].name;
  }
}

// "9" and "14" on LF lines are two areas, not the one area 914 of the CR rules.
TEST(EditorFiles, LfLinesAreSeparateAreas) {
  BbsDirectory bbs;
  bbs.Write("KESTRA.EXC", "9\n14\n\n");
  bbs.Write("KESTRA.DAT", "NEWUP\n001\n");
  bbs.Write("ACTIVITY.001", LogCall("JANE Q DOE", {LogUploadLine("A.ZIP", 914)}) +
                                LogCall("BOB SMITH", {LogUploadLine("B.ZIP", 14)}) +
                                LogCall("SUE LEE", {LogUploadLine("C.ZIP", 9)}) +
                                LogCall("KEN KENNY", {LogUploadLine("D.ZIP", 3)}));
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"),
                                ReportUploadLine("A.ZIP", "JANE Q DOE", "JANE") +
                                    ReportUploadLine("D.ZIP", "KEN KENNY", "KEN"),
                                2, bbs.clock()),
            "");
}

// A caller's LF inside a logged line does not end it: what follows is not an upload line.
TEST(EditorFiles, LogsKeepTheCrRules) {
  BbsDirectory bbs;
  bbs.Write("KESTRA.EXC", "9\n\n");
  bbs.Write("KESTRA.DAT", "NEWUP\n001\n");
  bbs.Write("ACTIVITY.001",
            LogCall("JANE Q DOE", {"08:20 Chat: hi\n" + LogUploadLine("FAKE.ZIP", 3),
                                   LogUploadLine("REAL.ZIP", 3)}) +
                "08:50 BOB SMITH [ANYTOWN, USA] 12/23/26\n" + LogUploadLine("LF.ZIP", 3) + "\n");
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"),
                                ReportUploadLine("REAL.ZIP", "JANE Q DOE", "JANE"), 1, bbs.clock()),
            "");
}

}  // namespace
}  // namespace kestra::faults
