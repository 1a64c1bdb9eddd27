// The copy of a finished report over one with a second name: over a longer earlier report, a
// run killed during the copy and the next run (one that fails) finishing it, --check naming an
// unfinished copy, and complete files that another account planted or that name other files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const std::string kOldReport = "report of an earlier run\r\n";
constexpr int kManyUploads = 4000000;  // a report of 320 MB

// The complete files beside NEWUP.BBS: its temporary files renamed for the copy.
Names CompleteFiles(const BbsDirectory& bbs) {
  Names complete;
  for (const std::string& name : bbs.FilesBeside("NEWUP.BBS")) {
    if (name.ends_with(".done")) complete.push_back(name);
  }
  return complete;
}

ino_t InodeOf(const fs::path& path) {
  struct stat status = {};
  EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// A complete file's name for the report NEWUP.BBS in bbs, as a run gives it.
std::string CompleteName(const BbsDirectory& bbs, std::string_view token) {
  return "NEWUP.BBS.kestra-" + std::string(token) + "." +
         std::to_string(InodeOf(bbs.path() / "NEWUP.BBS")) + ".done";
}

// NEWUP.BBS holding kOldReport with a second name, display/TODAY.BBS.
void WriteReportWithTwoNames(BbsDirectory& bbs, const std::string& report = kOldReport) {
  bbs.Write("NEWUP.BBS", report);
  fs::create_directory(bbs.path() / "display");
  fs::create_hard_link(bbs.path() / "NEWUP.BBS", bbs.path() / "display" / "TODAY.BBS");
}

// A copy over an earlier report longer than the new one cuts the earlier one's tail off: both
// names hold exactly the new report.
TEST(CopyInPlace, OverALongerEarlierReport) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  std::string earlier;
  while (earlier.size() < 100000) earlier += "yesterday's upload line, long gone from today's\r\n";
  WriteReportWithTwoNames(bbs, earlier);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  const std::string report = bbs.Read("NEWUP.BBS");
  EXPECT_EQ(CheckFinishedReport(report, kFirstLogReportLine, 1, bbs.clock()), "");
  EXPECT_LT(report.size(), 10000u);
  EXPECT_EQ(bbs.Read("display/TODAY.BBS"), report);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// Whether two files hold the same bytes, read a block at a time.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::vector<char> one(1 << 20);
  std::vector<char> other(1 << 20);
  while (first && second) {
    first.read(one.data(), static_cast<std::streamsize>(one.size()));
    second.read(other.data(), static_cast<std::streamsize>(other.size()));
    if (first.gcount() != second.gcount() ||
        !std::equal(one.begin(), one.begin() + first.gcount(), other.begin())) {
      return false;
    }
  }
  return first.eof() && second.eof();
}

// The last bytes of a file.
std::string TailOf(const fs::path& path, size_t size) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  file.seekg(-static_cast<std::streamoff>(size), std::ios::end);
  std::string tail(size, '\0');
  file.read(tail.data(), static_cast<std::streamsize>(size));
  return tail;
}

// SIGKILL while the finished report is copied over the earlier one: the report is torn, but
// its whole new version is kept under its complete name, which --check names; the next run,
// though it fails, first finishes the copy, so both names hold the whole new report.
TEST(CopyInPlace, AKilledCopyIsFinishedByTheNextRunEvenOneThatFails) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  {
    std::ofstream log(bbs.path() / "ACTIVITY.001", std::ios::binary);
    log << "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n";
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += LogUploadLine("GAMES12.ZIP", 3) + "\r\n";
    for (int i = 0; i < kManyUploads / 10000; ++i) log << lines;
  }
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  WriteReportWithTwoNames(bbs);
  {
    KestraProcess process(bbs.path());
    // Killed as the report starts to change: the copy's first block has been written.
    struct stat status = {};
    while (!process.Ended() && stat((bbs.path() / "NEWUP.BBS").c_str(), &status) == 0 &&
           static_cast<size_t>(status.st_size) == kOldReport.size()) {
    }
    ASSERT_FALSE(process.Ended()) << "the run ended before it could be killed";
    process.Signal(SIGKILL);
    EXPECT_EQ(process.Wait().signal, SIGKILL);
  }
  const Names complete = CompleteFiles(bbs);
  ASSERT_EQ(complete.size(), 1u) << "killed after the copy was finished";
  EXPECT_EQ(complete[0], CompleteName(bbs, complete[0].substr(17, 12)));
  EXPECT_EQ(TailOf(bbs.path() / complete[0], 9), "@PAUSE@\r\n");
  EXPECT_FALSE(SameBytes(bbs.path() / "NEWUP.BBS", bbs.path() / complete[0]));
  testing::ScratchDirectory aside;
  const fs::path whole = aside.path() / "whole";
  fs::copy_file(bbs.path() / complete[0], whole);

  const Names before = bbs.Names();
  const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
  EXPECT_EQ(check.exitStatus, 0);
  EXPECT_TRUE(check.out.starts_with("Left out: (Area 9)\nReport: NEWUP.BBS\nUnfinished copy: " +
                                    complete[0] +
                                    ", which a run copies over the report first\nLog 1: "))
      << check.out;
  EXPECT_TRUE(check.out.ends_with("\nA run would write the report.\n")) << check.out;
  EXPECT_EQ(bbs.Names(), before);

  bbs.Write("KESTRA.DAT", "NEWUP\r\n002\r\n");  // and no ACTIVITY.002
  const ProcessResult failed = bbs.Run();
  EXPECT_EQ(failed.exitStatus, 1);
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA could not find ACTIVITY.002", bbs.clock()),
            "");
  EXPECT_TRUE(SameBytes(bbs.path() / "NEWUP.BBS", whole)) << "the report is not the whole new one";
  EXPECT_TRUE(SameBytes(bbs.path() / "display" / "TODAY.BBS", whole));
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// Several unfinished copies are finished oldest first, so the newest report is the one left.
TEST(CopyInPlace, UnfinishedCopiesAreFinishedOldestFirst) {
  BbsDirectory bbs;
  bbs.Write("KESTRA.EXC", "9\r\n");
  bbs.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");  // and no ACTIVITY.001
  WriteReportWithTwoNames(bbs);
  const std::string older = CompleteName(bbs, "00000000000a");
  const std::string newer = CompleteName(bbs, "00000000000b");
  bbs.Write(newer, "the newer report\r\n");
  bbs.Write(older, "the older report, which is longer\r\n");
  fs::last_write_time(bbs.path() / older,
                      fs::last_write_time(bbs.path() / newer) - std::chrono::hours(1));
  EXPECT_EQ(bbs.Run().exitStatus, 1);
  EXPECT_EQ(bbs.Read("NEWUP.BBS"), "the newer report\r\n");
  EXPECT_EQ(bbs.Read("display/TODAY.BBS"), "the newer report\r\n");
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// A complete file the run may not trust is never copied over the report, and left where it
// is: another account's, a second name of some other file, one named for another file.
TEST(CopyInPlace, AnUntrustedCompleteFileIsNeverCopied) {
  if (geteuid() != 0) GTEST_SKIP() << "giving files to another account needs root";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no account nobody to give files to";
  static const struct {
    const char* name;
    void (*plant)(BbsDirectory& bbs, const std::string& complete, const passwd& nobody);
  } cases[] = {
      {"another account's",
       [](BbsDirectory& bbs, const std::string& complete, const passwd& account) {
         bbs.Write(complete, "planted\r\n");
         ASSERT_EQ(chown((bbs.path() / complete).c_str(), account.pw_uid, account.pw_gid), 0);
       }},
      {"a second name of a private file",
       [](BbsDirectory& bbs, const std::string& complete, const passwd&) {
         bbs.Write("secret", "planted\r\n");
         ASSERT_EQ(chmod((bbs.path() / "secret").c_str(), 0600), 0);
         fs::create_hard_link(bbs.path() / "secret", bbs.path() / complete);
       }},
      {"a link", [](BbsDirectory& bbs, const std::string& complete,
                    const passwd&) { fs::create_symlink("KESTRA.DAT", bbs.path() / complete); }},
      {"named for another file",
       [](BbsDirectory& bbs, const std::string&, const passwd&) {
         bbs.Write("NEWUP.BBS.kestra-00000000000a." +
                       std::to_string(InodeOf(bbs.path() / "NEWUP.BBS") + 1) + ".done",
                   "planted\r\n");
       }},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.Write("KESTRA.EXC", "9\r\n");
    bbs.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");  // and no ACTIVITY.001
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    WriteReportWithTwoNames(bbs);
    c.plant(bbs, CompleteName(bbs, "00000000000a"), *nobody);
    const Names before = bbs.Names();
    const ProcessResult check = bbs.Run(ErrorOutput::Captured, Invocation{{"--check"}, {}});
    EXPECT_EQ(check.out.find("Unfinished copy"), std::string::npos) << c.name;
    EXPECT_EQ(bbs.Run().exitStatus, 1) << c.name;
    EXPECT_EQ(bbs.Read("NEWUP.BBS"), kOldReport) << c.name;
    EXPECT_EQ(bbs.Names(), before) << c.name;
  }
}

// The complete file of a copy that a running kestra still makes (it holds the file locked) is
// left to that run.
TEST(CopyInPlace, ACompleteFileARunHoldsIsLeftToIt) {
  BbsDirectory bbs;
  bbs.Write("KESTRA.EXC", "9\r\n");
  bbs.Write("KESTRA.DAT", "NEWUP\r\n001\r\n");  // and no ACTIVITY.001
  WriteReportWithTwoNames(bbs);
  const std::string complete = CompleteName(bbs, "00000000000a");
  bbs.Write(complete, "the report another run copies\r\n");
  const int held = open((bbs.path() / complete).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  EXPECT_EQ(bbs.Run().exitStatus, 1);
  close(held);
  EXPECT_EQ(bbs.Read("NEWUP.BBS"), kOldReport);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{complete});
}

}  // namespace
}  // namespace kestra::faults
