// Activity logs with hostile bytes, huge lines, several slots on one log, and a log that grows
// while it is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "faults/bbs_directory.h"

namespace kestra::faults {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// Closes the calls that are spelt out by hand below instead of being built with LogCall.
const std::string kTerminator = "08:41 Time on 27 min, 33 remaining.";

// Every byte value but the line ends and the end-of-file mark, which shape the log around it.
std::string EveryOtherByte() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) {
    // LF is 10, CR is 13 and Ctrl-Z is 26; the other 253 values remain, NUL among them.
    if (b != 10 && b != 13 && b != 26) bytes += static_cast<char>(b);
  }
  return bytes;
}

TEST(LogBytes, HostileBytesFollowTheLineRules) {
  // A log with NULs needs the s suffix, or its string would end at the first NUL. Some literals
  // are split after a hex escape because the escape takes in every hex digit that follows: "\x1A"
  // joined to "ea" would be one number. In the expected bodies each control byte, tab and 0x7F
  // included, becomes "?", while bytes from 0x80 up stay. A first name ends at a space but not at
  // a tab, so "J\x1bA\tNE\x07 D\x7fOE" gives "J?A?NE?". The line of 32767 bytes is the longest one
  // accepted.
  static const struct {
    const char* name;
    std::string log;
    std::string body;  // the report's upload lines
    uint64_t total;
  } cases[] = {
      {"NULs are dropped from names and lines",
       "08:14 JA\0NE DOE [ANYTOWN, USA] 12/23/26\r\n"
       "\0      * File [GAM\0ES.ZIP] UPLOADED (Area 3)\0\r\n"s +
           kTerminator + "\r\n",
       ReportUploadLine("GAMES.ZIP", "JANE DOE", "JANE"), 1},
      {"lone CRs end lines",
       "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r" + LogUploadLine("A.ZIP", 1) + "\r" + kTerminator +
           "\r",
       ReportUploadLine("A.ZIP", "JANE DOE", "JANE"), 1},
      {"an LF run starts the next line",
       LogCall("JANE DOE", {"\n\n" + LogUploadLine("NOT.ZIP", 1), LogUploadLine("B.ZIP", 2)}),
       ReportUploadLine("B.ZIP", "JANE DOE", "JANE"), 1},
      {"LF line ends make one line",
       "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\n" + LogUploadLine("A.ZIP", 1) + "\n" + kTerminator +
           "\n",
       NoUploadsBody(), 0},
      {"an LF run and a CR after it join the next line to an upload line",
       LogCall("JANE DOE",
               {LogUploadLine("A.ZIP", 1) + "\n\n\r\n08:16 Chat", LogUploadLine("B.ZIP", 2)}),
       ReportUploadLine("A.ZIP", "JANE DOE", "JANE") +
           ReportUploadLine("B.ZIP", "JANE DOE", "JANE"),
       2},
      {"Ctrl-Z between calls ends the log",
       LogCall("JANE DOE", {LogUploadLine("A.ZIP", 1)}) + "\x1A" +
           LogCall("BOB SMITH", {LogUploadLine("B.ZIP", 2)}),
       ReportUploadLine("A.ZIP", "JANE DOE", "JANE"), 1},
      {"Ctrl-Z inside an upload line cuts it there",
       LogCall("JANE DOE", {"      * File [A.ZIP] UPLOADED (Ar\x1A"
                            "ea 1)"}),
       ReportUploadLine("A.ZIP", "JANE DOE", "JANE"), 1},
      {"every byte value",
       "08:14 J\x80\xFF [\xB3] 12/23/26\r\n" + LogUploadLine("\x01\x7F\x80\xE9\xFF\t.Z", 1) +
           "\r\n" + EveryOtherByte() + "\r\n" + LogUploadLine("B.ZIP", 2) + "\r\n" + kTerminator +
           "\r\n" + "\x1A" + LogCall("BOB SMITH", {LogUploadLine("NEVER.ZIP", 1)}),
       ReportUploadLine("??\x80\xE9\xFF?.Z", "J\x80\xFF", "J\x80\xFF") +
           ReportUploadLine("B.ZIP", "J\x80\xFF", "J\x80\xFF"),
       2},
      {"an escape sequence and a bell in a file name",
       LogCall("JANE DOE", {LogUploadLine("\x1b[2J\x07X.ZIP", 3)}),
       ReportUploadLine("?[2J?X.ZIP", "JANE DOE", "JANE"), 1},
      {"control bytes in the caller's full and first names",
       "08:14 J\x1b"
       "A\tNE\x07 D\x7fOE [ANYTOWN, USA] 12/23/26\r\n" +
           LogUploadLine("A.ZIP", 1) + "\r\n" + kTerminator + "\r\n",
       ReportUploadLine("A.ZIP", "J?A?NE? D?OE", "J?A?NE?"), 1},
      {"a line of 32767 bytes inside a call",
       LogCall("JANE DOE", {std::string(32767, 'x'), LogUploadLine("A.ZIP", 1)}),
       ReportUploadLine("A.ZIP", "JANE DOE", "JANE"), 1},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    bbs.Write("ACTIVITY.001", c.log);
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    // Strange bytes must cause neither an error nor a warning, so standard error stays empty and
    // no KESTRA.ERR appears.
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << c.name;
    EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), c.body, c.total, bbs.clock()), "")
        << c.name;
  }
}

// A 100 MiB line without a line end fails as a line too long, with the exit in force, and no
// report is written.
TEST(LogBytes, HundredMebibyteLineWithoutLineEnd) {
  static const struct {
    const char* name;
    std::string before;  // what the log holds before the long line
    // The wording depends on how far reading got: a log whose very first line is too long is
    // reported as not found, one that fails after good lines as not readable. The cause in
    // brackets is the same for both.
    const char* message;
  } cases[] = {
      {"the whole log", "", "KESTRA could not find ACTIVITY.001"},
      {"inside a call",
       "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n" + LogUploadLine("A.ZIP", 1) + "\r\n",
       "KESTRA could not read ACTIVITY.001"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration("001");
    // 100 << 20 is 104857600 bytes, about 3200 times the longest line accepted.
    bbs.Write("ACTIVITY.001", c.before + std::string(size_t{100} << 20, 'x'));
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 1) << c.name;
    EXPECT_EQ(result.err, "kestra: " + std::string(c.message) +
                              " (cannot read 'ACTIVITY.001': line longer than 32767 bytes)\n")
        << c.name;
    EXPECT_EQ(CheckOneNewEntry("", bbs.Read("KESTRA.ERR"), c.message, bbs.clock()), "") << c.name;
    // Comparing the whole directory catches a leftover file of any name, not just a NEWUP.BBS.
    EXPECT_EQ(bbs.Names(),
              (std::vector<std::string>{"ACTIVITY.001", "KESTRA.DAT", "KESTRA.ERR", "KESTRA.EXC"}))
        << c.name;
  }
}

TEST(LogBytes, TwentyFiveSlotsNamingOneLog) {
  BbsDirectory bbs;
  std::string extensions = "001";
  // Even slots follow a comma and odd ones start a new line, so the list reads "001,001",
  // "001,001" and so on: twelve lines of two and a last line with slot 25 alone.
  for (int slot = 2; slot <= 25; ++slot) extensions += slot % 2 == 0 ? ",001" : "\r\n001";
  bbs.WriteConfiguration(extensions);
  bbs.Write("ACTIVITY.001", kFirstLog);
  const ProcessResult result = bbs.Run();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));
  std::string body;
  // A log named again is read again: its one upload is listed and counted once for each slot, with
  // no merging of duplicates.
  for (int slot = 1; slot <= 25; ++slot) body += kFirstLogReportLine;
  EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), body, 25, bbs.clock()), "");
}

// An extension is used as written, whatever its length or characters, and names the log as on
// MS-DOS, ignoring case.
TEST(LogBytes, ExtensionsAreUsedAsWritten) {
  // The quotes around "0 1" belong to the KESTRA.DAT syntax and not to the file name. "7" is not
  // padded to three digits, and "1227" and "NODE2LOG" are not cut to three characters. The "bbs"
  // and "a-b_c" rows differ from the disk name in case only.
  static const struct {
    const char* extension;  // as KESTRA.DAT lists it
    const char* file;       // the log's name on the disk
  } cases[] = {
      {"1227", "ACTIVITY.1227"},
      {"NODE2LOG", "ACTIVITY.NODE2LOG"},
      {"7", "ACTIVITY.7"},
      {"bbs", "Activity.BBS"},
      {"\"0 1\"", "ACTIVITY.0 1"},
      {"a-b_c", "ACTIVITY.A-B_C"},
  };
  for (const auto& c : cases) {
    BbsDirectory bbs;
    bbs.WriteConfiguration(c.extension);
    bbs.Write(c.file, kFirstLog);
    const ProcessResult result = bbs.Run();
    EXPECT_EQ(result.exitStatus, 0) << c.extension << ": " << result.err;
    EXPECT_FALSE(bbs.Exists("KESTRA.ERR")) << c.extension;
    EXPECT_EQ(CheckFinishedReport(bbs.Read("NEWUP.BBS"), kFirstLogReportLine, 1, bbs.clock()), "")
        << c.extension;
  }
}

// Another process appends whole calls while kestra reads: the run ends normally and reports
// the log as it stood, the appended uploads after the original ones.
TEST(LogBytes, LogAppendedWhileRead) {
  BbsDirectory bbs;
  bbs.WriteConfiguration("001");
  std::string log = kFirstLog;
  // These lines hold no upload, so they add nothing to the report. They pad the log to at least 64
  // MiB, which keeps kestra reading long enough for the appends to fall within the run.
  const std::string noise = "09:00 Read message 1024 in conference 0\r\n";
  while (log.size() < (size_t{64} << 20)) log += noise;
  bbs.Write("ACTIVITY.001", log);

  const std::string call = LogCall("BOB SMITH", {LogUploadLine("QMODEM.ZIP", 12)});
  // O_APPEND puts each write at the current end of the log.
  const int fd = open((bbs.path() / "ACTIVITY.001").c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  // The process is started directly and not through bbs.Run, so the test keeps its own clock, made
  // before the start, for the report check.
  RunClock clock;
  KestraProcess process(bbs.path());
  int appended = 0;
  // Ended polls without blocking, so appending goes on for as long as kestra runs. The cap of
  // 100000 calls bounds the log's growth should the run not end.
  while (!process.Ended() && appended < 100000) {
    // Each call goes out in a single write, and a short write stops the test, since it would leave
    // part of a call in the log. The process is then killed and reaped by its destructor.
    ASSERT_EQ(write(fd, call.data(), call.size()), static_cast<ssize_t>(call.size()));
    ++appended;
  }
  close(fd);
  const ProcessResult result = process.Wait();
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_FALSE(bbs.Exists("KESTRA.ERR"));
  // If kestra ended before the first append, the run would have shown nothing about a growing log.
  ASSERT_GT(appended, 0);

  // The report shows the original upload, then some of the appended ones, then its footer.
  const std::string report = bbs.Read("NEWUP.BBS");
  const std::string appendedLine = ReportUploadLine("QMODEM.ZIP", "BOB SMITH", "BOB");
  std::string body = kFirstLogReportLine;
  uint64_t total = 1;
  // Only the length of this header is used, so the date in it matters only for its width.
  const size_t bodyStart = ReportHeader("00-00-00").size();
  // How many appended calls kestra saw depends on timing, so the expected body is built from the
  // report itself: with three appended lines found, total is 4. Matching stops at the first other
  // text, which must then be the footer for that total, or the final check fails.
  while (report.compare(bodyStart + body.size(), appendedLine.size(), appendedLine) == 0) {
    body += appendedLine;
    ++total;
  }
  // One original upload plus one for each call written is the most there can be; a higher total
  // would mean that a call was read twice.
  EXPECT_LE(total, static_cast<uint64_t>(appended) + 1);
  EXPECT_EQ(CheckFinishedReport(report, body, total, clock), "");
}

}  // namespace
}  // namespace kestra::faults
