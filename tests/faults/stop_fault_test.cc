// A stop signal in the middle of a large log.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;

constexpr int kUploads = 1000000;

// F0000001.ZIP, F0000002.ZIP, ...: every report line has the same length and its own name.
std::string FileName(int number) {
  std::string digits = std::to_string(number);
  std::string name(1, 'F');
  name.append(7 - digits.size(), '0').append(digits).append(".ZIP");
  return name;
}

TEST(StopFaults, SignalInTheMiddleKeepsHeaderAndWholeLines) {
  static const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  std::string log = "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n";
  for (int i = 1; i <= kUploads; ++i) log += LogUploadLine(FileName(i), 3) + "\r\n";
  const std::string line = ReportUploadLine(FileName(1), "JANE DOE", "JANE");

  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", log);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    RunClock clock;
    KestraProcess process(bbs.path());
    // Stop it once the report has grown past its header, while the log is being read.
    const fs::path report = bbs.path() / "NEWUP.BBS";
    auto reportSize = [&] {
      std::error_code missing;
      const uintmax_t size = fs::file_size(report, missing);
      return missing ? 0 : size;
    };
    while (!process.Ended() && reportSize() < 200000) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(process.Ended()) << c.name << ": the run ended before it could be stopped";
    process.Signal(c.signal);
    const ProcessResult result = process.Wait();
    clock.Stop();
    EXPECT_EQ(result.signal, c.signal) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
    EXPECT_EQ(result.err, "kestra: KESTRA was stopped by " + std::string(c.name) + "\n") << c.name;
    EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                               "KESTRA was stopped by " + std::string(c.name), clock),
              "")
        << c.name;

    const std::string written = bbs.Read("NEWUP.BBS");
    const size_t header = ReportHeader("00-00-00").size();
    ASSERT_GE(written.size(), header) << c.name;
    const size_t lines = (written.size() - header) / line.size();
    EXPECT_GT(lines, 0U) << c.name;
    EXPECT_LT(lines, static_cast<size_t>(kUploads)) << c.name;
    std::string body;
    for (size_t i = 1; i <= lines; ++i) {
      body += ReportUploadLine(FileName(static_cast<int>(i)), "JANE DOE", "JANE");
    }
    EXPECT_EQ(CheckReportPrefix(written, body, clock), "") << c.name;
  }
}

// State letter of a process from /proc (R running, S sleeping in a wait, ...).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// A log that is a pipe whose writer stays silent: the run waits in a read, and a stop signal
// still ends it, with the lines read so far in the report.
TEST(StopFaults, SignalWhileWaitingForTheLog) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  const fs::path log = bbs.path() / "ACTIVITY.001";
  ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
  RunClock clock;
  KestraProcess process(bbs.path());
  const int writer = open(log.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string lines = "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n" +
                            LogUploadLine("A.ZIP", 1) + "\r\n08:15 Chat\r\n";
  ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // Wait until kestra has taken every byte and sleeps in its next read.
  for (int waited = 0; waited < 10000; ++waited) {
    int pending = 0;
    ioctl(writer, FIONREAD, &pending);
    if (pending == 0 && ProcessState(process.pid()) == 'S') break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  process.Signal(SIGTERM);
  for (int waited = 0; waited < 10000 && !process.Ended(); ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const bool stoppedWhileWaiting = process.Ended();
  close(writer);
  const ProcessResult result = process.Wait();
  clock.Stop();
  EXPECT_TRUE(stoppedWhileWaiting) << "the stop signal did not end a run waiting for its log";
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA was stopped by SIGTERM", clock),
            "");
  EXPECT_EQ(CheckReportPrefix(bbs.Read("NEWUP.BBS"), ReportUploadLine("A.ZIP", "JANE DOE", "JANE"),
                              clock),
            "");
}

// The kernel function a process waits in ("wait_for_partner" for an open of a pipe).
std::string WaitChannel(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  return std::string((std::istreambuf_iterator<char>(wchan)), {});
}

// An input file that is a pipe nobody writes: the run waits in the open, and a stop signal
// ends it as a stop; a report from an earlier run is untouched when the stop comes before the
// report is created, and holds its header when it comes after. Standard error tells the stop,
// and that KESTRA.ERR could not be written when it could not.
TEST(StopFaults, SignalWhileOpeningAPipe) {
  const std::string oldReport = "report of an earlier run\r\n";
  static const struct {
    const char* pipe;
    bool reportCreated;
    bool errorLogDirectory;
  } cases[] = {
      {"KESTRA.EXC", false, false}, {"ACTIVITY.001", true, false}, {"ACTIVITY.001", true, true}};
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    if (c.errorLogDirectory) {
      fs::create_directory(bbs.path() / "KESTRA.ERR");
    } else {
      bbs.Write("KESTRA.ERR", kEarlierEntries);
    }
    bbs.Write("NEWUP.BBS", oldReport);
    const fs::path pipe = bbs.path() / c.pipe;
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0) << c.pipe;
    RunClock clock;
    KestraProcess process(bbs.path());
    for (int waited = 0; waited < 10000; ++waited) {
      if (WaitChannel(process.pid()) == "wait_for_partner") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    process.Signal(SIGTERM);
    const ProcessResult result = process.Wait();
    clock.Stop();
    EXPECT_EQ(result.signal, SIGTERM) << c.pipe;
    if (c.errorLogDirectory) {
      EXPECT_EQ(result.err,
                "kestra: KESTRA was stopped by SIGTERM\n"
                "kestra: cannot write the error log: 'KESTRA.ERR': Is a directory\n");
    } else {
      EXPECT_EQ(result.err, "kestra: KESTRA was stopped by SIGTERM\n") << c.pipe;
      EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                                 "KESTRA was stopped by SIGTERM", clock),
                "")
          << c.pipe;
    }
    if (c.reportCreated) {
      EXPECT_EQ(CheckReportPrefix(bbs.Read("NEWUP.BBS"), "", clock), "") << c.pipe;
    } else {
      EXPECT_EQ(bbs.Read("NEWUP.BBS"), oldReport) << c.pipe;
    }
  }
}

}  // namespace
}  // namespace kestra::faults
