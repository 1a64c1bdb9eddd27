// Stop signals: in the middle of a large log, while a pipe is waited for, while reads find only
// NULs, while the report waits for its reader; and a run killed outright. Whatever the stop, the
// earlier report stays as it was and no temporary file is left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;
using Names = std::vector<std::string>;

constexpr int kUploads = 1000000;
const std::string kOldReport = "report of an earlier run\r\n";

// F0000001.ZIP, F0000002.ZIP, ...: every report line has the same length and its own name.
std::string FileName(int number) {
  std::string digits = std::to_string(number);
  // Appended rather than "F" + ...: GCC 12 warns falsely (-Wrestrict) about that form.
  std::string name(1, 'F');
  name.append(7 - digits.size(), '0').append(digits).append(".ZIP");
  return name;
}

// One call with a million uploads: tens of megabytes, long enough to be stopped in.
std::string LargeLog() {
  std::string log = "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n";
  for (int i = 1; i <= kUploads; ++i) log += LogUploadLine(FileName(i), 3) + "\r\n";
  return log;
}

// Polls condition every millisecond for up to 10 s; true once it holds.
bool WaitFor(const std::function<bool()>& condition) {
  for (int waited = 0; waited < 10000; ++waited) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

// The size of the new report being written beside NEWUP.BBS, or 0 while there is none.
uintmax_t NewReportSize(const BbsDirectory& bbs) {
  const Names beside = bbs.FilesBeside("NEWUP.BBS");
  std::error_code missing;
  const uintmax_t size = beside.size() == 1 ? fs::file_size(bbs.path() / beside[0], missing) : 0;
  return missing ? 0 : size;
}

// State letter of a process from /proc (R running, S sleeping in a wait, ...).
char ProcessState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  const size_t close = text.rfind(')');
  return close == std::string::npos || close + 2 >= text.size() ? '?' : text[close + 2];
}

// The kernel function a process waits in ("wait_for_partner" for an open of a pipe).
std::string WaitChannel(pid_t pid) {
  std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
  return std::string((std::istreambuf_iterator<char>(wchan)), {});
}

// True when the process has file open.
bool HasOpen(pid_t pid, const fs::path& file) {
  std::error_code error;
  const fs::path wanted = fs::canonical(file, error);
  fs::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", error);
  for (const fs::directory_iterator end; !error && fds != end; fds.increment(error)) {
    std::error_code gone;
    if (fs::read_symlink(fds->path(), gone) == wanted) return true;
  }
  return false;
}

// The checks every stopped run must pass: ended by the signal, the stop logged after the
// earlier entries and told on standard error, the earlier report as it was and nothing left
// beside it.
void ExpectStopped(const BbsDirectory& bbs, const ProcessResult& result, int signal,
                   const std::string& name, const RunClock& clock, const std::string& report) {
  const std::string signalName =
      signal == SIGHUP ? "SIGHUP" : (signal == SIGINT ? "SIGINT" : "SIGTERM");
  EXPECT_EQ(result.signal, signal) << name;
  EXPECT_EQ(result.out, "") << name;
  EXPECT_EQ(result.err, "kestra: KESTRA was stopped by " + signalName + "\n") << name;
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA was stopped by " + signalName, clock),
            "")
      << name;
  EXPECT_EQ(bbs.Read("NEWUP.BBS"), report) << name;
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{}) << name;
}

TEST(StopFaults, SignalInTheMiddleKeepsTheEarlierReport) {
  static const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  const std::string log = LargeLog();
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", log);
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    bbs.Write("NEWUP.BBS", kOldReport);
    RunClock clock;
    KestraProcess process(bbs.path());
    // Stop it once the new report has grown past its header, while the log is being read.
    WaitFor([&] { return process.Ended() || NewReportSize(bbs) > 200000; });
    ASSERT_FALSE(process.Ended()) << c.name << ": the run ended before it could be stopped";
    process.Signal(c.signal);
    const ProcessResult result = process.Wait();
    ExpectStopped(bbs, result, c.signal, c.name, clock, kOldReport);
  }
}

// A log that is a pipe whose writer stays silent: the run waits in a read, and a stop signal
// still ends it.
TEST(StopFaults, SignalWhileWaitingForTheLog) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  bbs.Write("NEWUP.BBS", kOldReport);
  const fs::path log = bbs.path() / "ACTIVITY.001";
  ASSERT_EQ(mkfifo(log.c_str(), 0644), 0);
  RunClock clock;
  KestraProcess process(bbs.path());
  const int writer = open(log.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string lines = "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n" +
                            LogUploadLine("A.ZIP", 1) + "\r\n08:15 Chat\r\n";
  ASSERT_EQ(write(writer, lines.data(), lines.size()), static_cast<ssize_t>(lines.size()));
  // Wait until kestra has taken every byte and sleeps in its next wait.
  WaitFor([&] {
    int pending = 0;
    ioctl(writer, FIONREAD, &pending);
    return pending == 0 && ProcessState(process.pid()) == 'S';
  });
  process.Signal(SIGTERM);
  const bool stoppedWhileWaiting = WaitFor([&] { return process.Ended(); });
  close(writer);
  const ProcessResult result = process.Wait();
  EXPECT_TRUE(stoppedWhileWaiting) << "the stop signal did not end a run waiting for its log";
  ExpectStopped(bbs, result, SIGTERM, "pipe", clock, kOldReport);
}

// An input file that is a pipe nobody writes: the run waits in the open, and a stop signal
// ends it as a stop, before or after the new report was begun.
TEST(StopFaults, SignalWhileOpeningAPipe) {
  for (const char* pipeName : {"KESTRA.EXC", "ACTIVITY.001"}) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    bbs.Write("NEWUP.BBS", kOldReport);
    const fs::path pipe = bbs.path() / pipeName;
    fs::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0) << pipeName;
    RunClock clock;
    KestraProcess process(bbs.path());
    WaitFor([&] { return WaitChannel(process.pid()) == "wait_for_partner"; });
    process.Signal(SIGTERM);
    const ProcessResult result = process.Wait();
    ExpectStopped(bbs, result, SIGTERM, pipeName, clock, kOldReport);
  }
}

// A stop whose entry KESTRA.ERR cannot take: standard error tells both, and the run still ends
// as the signal.
TEST(StopFaults, StopWithTheErrorLogUnwritable) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  fs::create_directory(bbs.path() / "KESTRA.ERR");
  const fs::path pipe = bbs.path() / "ACTIVITY.001";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  KestraProcess process(bbs.path());
  WaitFor([&] { return WaitChannel(process.pid()) == "wait_for_partner"; });
  process.Signal(SIGTERM);
  const ProcessResult result = process.Wait();
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(result.err,
            "kestra: KESTRA was stopped by SIGTERM\n"
            "kestra: cannot write the error log: 'KESTRA.ERR': Is a directory\n");
  EXPECT_FALSE(bbs.Exists("NEWUP.BBS"));
}

// Reads that never return a line and never wait: NULs from a device, a sparse file or a pipe
// that is kept full. A stop signal ends each within a fraction of a second.
TEST(StopFaults, SignalEndsReadsThatOnlyEverFindNuls) {
  static const struct {
    const char* name;
    const char* file;  // the input that never ends
    std::function<void(BbsDirectory&)> setUp;
    bool feedNuls;  // file is a pipe that a writer keeps full of NULs
  } cases[] = {
      {"a sparse log of a terabyte", "ACTIVITY.001",
       [](BbsDirectory& d) {
         d.Write("ACTIVITY.001", "");
         fs::resize_file(d.path() / "ACTIVITY.001", uintmax_t{1} << 40);
       },
       false},
      {"a sparse log of a terabyte after a call header", "ACTIVITY.001",
       [](BbsDirectory& d) {
         d.Write("ACTIVITY.001", "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n");
         fs::resize_file(d.path() / "ACTIVITY.001", uintmax_t{1} << 40);
       },
       false},
      {"a log that is a link to /dev/zero", "/dev/zero",
       [](BbsDirectory& d) { fs::create_symlink("/dev/zero", d.path() / "ACTIVITY.001"); }, false},
      {"KESTRA.EXC a link to /dev/zero", "/dev/zero",
       [](BbsDirectory& d) {
         fs::remove(d.path() / "KESTRA.EXC");
         fs::create_symlink("/dev/zero", d.path() / "KESTRA.EXC");
       },
       false},
      {"KESTRA.DAT a link to /dev/zero", "/dev/zero",
       [](BbsDirectory& d) {
         fs::remove(d.path() / "KESTRA.DAT");
         fs::create_symlink("/dev/zero", d.path() / "KESTRA.DAT");
       },
       false},
      {"a log that is a pipe full of NULs", "ACTIVITY.001",
       [](BbsDirectory& d) { mkfifo((d.path() / "ACTIVITY.001").c_str(), 0644); }, true},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("KESTRA.ERR", kEarlierEntries);
    bbs.Write("NEWUP.BBS", kOldReport);
    c.setUp(bbs);
    const fs::path file = c.file[0] == '/' ? fs::path(c.file) : bbs.path() / c.file;
    std::atomic<bool> feeding = c.feedNuls;
    std::thread feeder;
    if (c.feedNuls) {
      std::signal(SIGPIPE, SIG_IGN);  // the feeder's write once kestra has gone fails instead
      feeder = std::thread([&] {
        const int fd = open(file.c_str(), O_WRONLY);
        const std::string nuls(65536, '\0');
        while (fd >= 0 && feeding && write(fd, nuls.data(), nuls.size()) > 0) {
        }
        if (fd >= 0) close(fd);
      });
    }
    RunClock clock;
    KestraProcess process(bbs.path());
    const bool reading = WaitFor([&] { return process.Ended() || HasOpen(process.pid(), file); });
    EXPECT_TRUE(reading && !process.Ended()) << c.name << ": the run did not read the file";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // well into the NULs
    const steady_clock::time_point signalled = steady_clock::now();
    process.Signal(SIGTERM);
    const bool ended = WaitFor([&] { return process.Ended(); });
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - signalled);
    feeding = false;
    if (!ended) process.Signal(SIGKILL);
    const ProcessResult result = process.Wait();
    if (feeder.joinable()) feeder.join();
    EXPECT_TRUE(ended) << c.name << ": SIGTERM did not end the run";
    std::cout << "    " << c.name << ": ended " << took.count() << " ms after SIGTERM\n";
    ExpectStopped(bbs, result, SIGTERM, c.name, clock, kOldReport);
  }
}

// A report that is a pipe whose reader does not read: the run waits for room, and the first of
// two stop signals ends it and is the one logged. The second is sent once the first has been
// taken (its entry is in KESTRA.ERR): two signals pending together are delivered lowest number
// first, whatever order they were sent in.
TEST(StopFaults, SignalWhileTheReportWaitsForItsReader) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  std::string log = "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n";
  for (int i = 1; i <= 20000; ++i) log += LogUploadLine(FileName(i), 3) + "\r\n";
  bbs.Write("ACTIVITY.001", log);
  const fs::path report = bbs.path() / "NEWUP.BBS";
  ASSERT_EQ(mkfifo(report.c_str(), 0644), 0);
  RunClock clock;
  KestraProcess process(bbs.path());
  const int reader = open(report.c_str(), O_RDONLY);  // opened with kestra's, and never read
  ASSERT_GE(reader, 0);
  const bool full = WaitFor([&] {
    int pending = 0;
    ioctl(reader, FIONREAD, &pending);
    return pending >= 65536 && ProcessState(process.pid()) == 'S';
  });
  EXPECT_TRUE(full) << "the report pipe never filled";
  process.Signal(SIGTERM);
  WaitFor([&] { return process.Ended() || bbs.Read("KESTRA.ERR") != kEarlierEntries; });
  process.Signal(SIGHUP);
  const bool ended = WaitFor([&] { return process.Ended(); });
  if (!ended) process.Signal(SIGKILL);
  const ProcessResult result = process.Wait();
  close(reader);
  EXPECT_TRUE(ended) << "SIGTERM did not end a run waiting for its report's reader";
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(result.err, "kestra: KESTRA was stopped by SIGTERM\n");
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA was stopped by SIGTERM", clock),
            "");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(report)));
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// A stop that comes while a failing run waits for its turn at KESTRA.ERR (another run holds its
// lock) ends the run as that stop once the failure's entry is written.
TEST(StopFaults, SignalWhileAFailingRunWaitsForTheErrorLog) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");  // and no ACTIVITY.001
  bbs.Write("KESTRA.ERR", kEarlierEntries);
  bbs.Write("NEWUP.BBS", kOldReport);
  const fs::path errorLog = bbs.path() / "KESTRA.ERR";
  const int held = open(errorLog.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  RunClock clock;
  KestraProcess process(bbs.path());
  const bool waits = WaitFor([&] { return process.Ended() || HasOpen(process.pid(), errorLog); });
  EXPECT_TRUE(waits && !process.Ended()) << "the run did not wait for the error log";
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  process.Signal(SIGTERM);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  close(held);
  const ProcessResult result = process.Wait();
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(result.exitStatus, -1);
  EXPECT_EQ(CheckOneNewEntry(kEarlierEntries, bbs.Read("KESTRA.ERR"),
                             "KESTRA could not find ACTIVITY.001", clock),
            "");
  EXPECT_EQ(bbs.Read("NEWUP.BBS"), kOldReport);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
}

// SIGKILL cannot be handled: the new report's file stays behind, the earlier report is whole,
// and the next run removes the file and writes its own report.
TEST(StopFaults, AKilledRunLeavesTheEarlierReportAndTheNextRunClearsUp) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  bbs.Write("ACTIVITY.001", LargeLog());
  bbs.Write("NEWUP.BBS", kOldReport);
  {
    KestraProcess process(bbs.path());
    WaitFor([&] { return process.Ended() || NewReportSize(bbs) > 200000; });
    ASSERT_FALSE(process.Ended()) << "the run ended before it could be killed";
    process.Signal(SIGKILL);
    EXPECT_EQ(process.Wait().signal, SIGKILL);
  }
  EXPECT_EQ(bbs.Read("NEWUP.BBS"), kOldReport);
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS").size(), 1u);
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));

  bbs.Write("ACTIVITY.001", kFirstLog);
  const ProcessResult next = bbs.Run();
  EXPECT_EQ(next.exitStatus, 0);
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "");
  EXPECT_EQ(bbs.FilesBeside("NEWUP.BBS"), Names{});
  EXPECT_EQ(bbs.Names(), (Names{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.EXC", "NEWUP.BBS"}));
}

}  // namespace
}  // namespace kestra::faults
