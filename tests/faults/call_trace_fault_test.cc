// The calls kestra makes on the report's temporary file, traced by a library loaded into it
// (call_trace.cc): the permission bits it is created with, the requests to start writing it to
// the disk as it grows, and its flush to the disk before it is put in place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "faults/bbs_directory.h"
#include "faults/bbs_files.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

struct Call {
  std::string what;  // create, fsync, start-writing or rename
  std::vector<std::string> names;  // the last name of each path
  std::string bits;                // create: the permission bits, in octal
};

// Runs kestra in bbs with the tracing library loaded and returns the calls it traced.
std::vector<Call> TracedRun(BbsDirectory& bbs, ProcessResult& result) {
  const fs::path trace = bbs.path().parent_path() / (bbs.path().filename().string() + ".trace");
  const char* asan = std::getenv("ASAN_OPTIONS");
  // A sanitized kestra's runtime is not the first library then, which it lets be so.
  const std::string asanOptions =
      (asan != nullptr ? std::string(asan) + ":" : std::string()) + "verify_asan_link_order=0";
  result = bbs.Run(ErrorOutput::Captured, Invocation{{},
                                                     {{"LD_PRELOAD", KESTRA_CALL_TRACE_LIBRARY},
                                                      {"KESTRA_CALL_TRACE", trace.string()},
                                                      {"ASAN_OPTIONS", asanOptions}}});
  std::vector<Call> calls;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    Call call;
    words >> call.what;
    for (std::string path; words >> path;) {
      if (call.what == "create" && call.names.size() == 1) {
        call.bits = path;
      } else {
        call.names.push_back(fs::path(path).filename().string());
      }
    }
    calls.push_back(call);
  }
  fs::remove(trace);
  return calls;
}

bool IsTemporary(const std::string& name) {
  return name.starts_with("NEWUP.BBS.kestra-") && name.ends_with(".tmp");
}

// Where the first call of what on names that match is in calls, or calls.size().
template <typename Match>
size_t Find(const std::vector<Call>& calls, std::string_view what, Match match) {
  for (size_t at = 0; at < calls.size(); ++at) {
    if (calls[at].what == what && match(calls[at].names)) return at;
  }
  return calls.size();
}

// The temporary file of an earlier report is private from its creation on: no other account
// can open it before it has the earlier report's owner and bits.
TEST(CallTrace, TheTemporaryFileIsPrivateFromItsCreation) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", kFirstLog);
  bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
  ASSERT_EQ(chmod((bbs.path() / "NEWUP.BBS").c_str(), 0640), 0);
  const mode_t mask = umask(022);
  ProcessResult result;
  const std::vector<Call> calls = TracedRun(bbs, result);
  umask(mask);
  ASSERT_FALSE(calls.empty()) << "the tracing library was not loaded";
  EXPECT_EQ(result.exitStatus, 0);
  const size_t created = Find(calls, "create", [](const auto& names) {
    return IsTemporary(names[0]);
  });
  ASSERT_LT(created, calls.size()) << "no temporary file created";
  EXPECT_EQ(calls[created].bits, "600");
  struct stat status = {};
  ASSERT_EQ(stat((bbs.path() / "NEWUP.BBS").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The new report is on the disk before its name is: flushed before it is renamed over the
// report; and, copied in place, flushed before it is renamed complete, which is on the disk
// before the report is written and flushed.
TEST(CallTrace, TheNewReportIsFlushedBeforeItIsPutInPlace) {
  for (const bool secondName : {false, true}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", kFirstLog);
    bbs.Write("NEWUP.BBS", "report of an earlier run\r\n");
    if (secondName) fs::create_hard_link(bbs.path() / "NEWUP.BBS", bbs.path() / "TODAY.BBS");
    ProcessResult result;
    const std::vector<Call> calls = TracedRun(bbs, result);
    ASSERT_FALSE(calls.empty()) << "the tracing library was not loaded";
    EXPECT_EQ(result.exitStatus, 0) << secondName;
    EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()),
              "");
    const std::string directory = bbs.path().filename().string();
    const size_t flushed = Find(calls, "fsync", [](const auto& names) {
      return IsTemporary(names[0]);
    });
    const size_t renamed = Find(calls, "rename", [&](const auto& names) {
      return IsTemporary(names[0]) &&
             (secondName ? names[1].ends_with(".done") : names[1] == "NEWUP.BBS");
    });
    const size_t named = Find(calls, "fsync", [&](const auto& names) {
      return names[0] == directory;
    });
    ASSERT_LT(renamed, calls.size()) << secondName;
    EXPECT_LT(flushed, renamed) << secondName;
    EXPECT_GT(named, renamed) << secondName;
    EXPECT_LT(named, calls.size()) << secondName;
    if (secondName) {
      const size_t copied = Find(calls, "fsync", [](const auto& names) {
        return names[0] == "NEWUP.BBS" || names[0] == "TODAY.BBS";
      });
      EXPECT_GT(copied, named);
      EXPECT_LT(copied, calls.size());
    }
  }
}

// A large report is asked onto the disk as it is written, every 8 MiB, so that its flush waits
// for little; a small one is only flushed.
TEST(CallTrace, ALargeReportIsAskedOntoTheDiskAsItIsWritten) {
  struct Case {
    int uploads;
    size_t requests;  // at least
  };
  // Each upload gives a report line of about 80 bytes: 300,000 of them 24 MB or so.
  for (const Case& c : {Case{1, 0}, Case{300'000, 2}}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    std::vector<std::string> lines;
    for (int i = 0; i < c.uploads; ++i) lines.push_back(LogUploadLine("GAMES12.ZIP", 3));
    bbs.Write("ACTIVITY.001", "Wildcat! activity log, node 1\r\n" + LogCall("JANE Q DOE", lines));
    ProcessResult result;
    const std::vector<Call> calls = TracedRun(bbs, result);
    ASSERT_FALSE(calls.empty()) << "the tracing library was not loaded";
    EXPECT_EQ(result.exitStatus, 0) << c.uploads;
    const size_t flushed = Find(calls, "fsync", [](const auto& names) {
      return IsTemporary(names[0]);
    });
    ASSERT_LT(flushed, calls.size()) << c.uploads;
    size_t requests = 0;
    for (size_t at = 0; at < calls.size(); ++at) {
      if (calls[at].what != "start-writing") continue;
      EXPECT_TRUE(IsTemporary(calls[at].names[0])) << calls[at].names[0];
      EXPECT_LT(at, flushed) << "a request after the flush";
      ++requests;
    }
    if (c.requests == 0) {
      EXPECT_EQ(requests, 0u);
    } else {
      EXPECT_GE(requests, c.requests) << c.uploads;
      // One for each 8 MiB, not one for each block.
      EXPECT_LE(requests, fs::file_size(bbs.path() / "NEWUP.BBS") / (8 << 20)) << c.uploads;
    }
  }
}

}  // namespace
}  // namespace kestra::faults
