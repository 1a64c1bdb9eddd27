// kestra --help and --version print and touch no file; every other argument is ignored.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/scan_path.h"
#include "faults/bbs_directory.h"
#include "version.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

// Every file under the directory with its bytes and modification time.
std::map<std::string, std::string> Snapshot(const BbsDirectory& bbs) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(bbs.path())) {
    const std::string name = fs::relative(entry.path(), bbs.path()).string();
    const auto stamp = fs::last_write_time(entry.path()).time_since_epoch().count();
    files[name] = std::to_string(stamp) + ":" + (entry.is_regular_file() ? bbs.Read(name) : "");
  }
  return files;
}

TEST(CommandLine, HelpAndVersionTouchNoFile) {
  static const struct {
    std::vector<std::string> arguments;
    bool usage;  // the usage, else the version
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--version"}, false},
      {{"NIGHTLY", "--version", "--help"}, false},
  };
  for (const bool withFiles : {true, false}) {
    for (const auto& c : cases) {
      const std::string name = c.arguments.back() + (withFiles ? " in a BBS directory" : "");
      BbsDirectory bbs;
      if (withFiles) {
        bbs.WriteConfiguration("001");
        bbs.Write("ACTIVITY.001", kFirstLog);
        bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
        bbs.Write("KESTRA.ERR", kEarlierEntries);
      }
      const auto before = Snapshot(bbs);
      const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{c.arguments, {}});
      EXPECT_EQ(result.exitStatus, 0) << name;
      EXPECT_EQ(result.err, "") << name;
      if (c.usage) {
        EXPECT_TRUE(result.out.starts_with("Usage: kestra [--help | --version]\n")) << name;
        EXPECT_NE(result.out.find("KESTRA_DRIVE_<letter>"), std::string::npos) << name;
        EXPECT_NE(result.out.find("Exit status: 0"), std::string::npos) << name;
      } else {
        EXPECT_EQ(result.out, "kestra " + std::string(kVersion) +
                                  "\nscan: " + std::string(ScanPathName(FastestScanPath())) + "\n")
            << name;
      }
      EXPECT_EQ(Snapshot(bbs), before) << name;
    }
  }
}

TEST(CommandLine, OtherArgumentsAreIgnored) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-x"}, std::vector<std::string>{"--helpme", "help", "-V"},
        std::vector<std::string>{"/B", "--", "-help"}}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    const ProcessResult result = bbs.Run(ErrorOutput::Captured, Invocation{arguments, {}});
    EXPECT_EQ(result.exitStatus, 0) << arguments[0];
    EXPECT_EQ(result.out, "") << arguments[0];
    EXPECT_EQ(result.err, "") << arguments[0];
    EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "")
        << arguments[0];
  }
}

}  // namespace
}  // namespace kestra::faults
