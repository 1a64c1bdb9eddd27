// Test support: the table of the ways a run fails.
#include "support/failure_cases.h"

#include <fstream>
#include <stdexcept>

namespace kestra::testing {

namespace fs = std::filesystem;

namespace {

// Builds directories in which a kestra run fails, and holds the messages expected from each.
// WriteFailureBase comes first and lays down a directory where a run succeeds; a case's setUp then
// spoils it by replacing, removing or adding files through Write and Remove. CauseIn afterwards
// turns the case's cause into the text for the actual directory. Both helpers throw when they
// cannot do their work, so a broken setup is not mistaken for the failure under test.
void Write(const fs::path& directory, const char* name, std::string_view bytes) {
  // Binary mode keeps the CR LF pairs and the Ctrl-Z byte exactly as given; text mode on Windows
  // would write each LF as CR LF. Truncating lets a setUp replace a file of the common directory.
  std::ofstream out(directory / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // This catches a failed open too, because writing to a stream that did not open leaves it in the
  // failed state.
  if (!out) throw std::runtime_error("cannot write " + (directory / name).string());
}

// fs::remove returns false for a file that does not exist, so this also throws when setUp runs
// without WriteFailureBase before it.
void Remove(const fs::path& directory, const char* name) {
  if (!fs::remove(directory / name)) {
    throw std::runtime_error("cannot remove " + (directory / name).string());
  }
}

// A line one byte longer than the longest a log may hold, and one well past it.
const std::string kLongestPlusOne(32768, 'x');
const std::string kFarTooLong(40000, 'L');

// Returns the part of the common log before the first place where line occurs, with line itself
// left out. "      *" gives only the 10:00 line, "10:30" gives the 10:00 line and the upload. Text
// that does not occur gives the whole log, as substr then gets npos for its length.
std::string BaseLogUpTo(std::string_view line) {
  return std::string(kFailureBaseLog.substr(0, kFailureBaseLog.find(line)));
}

// Configures two logs: the common one, whose upload is written before the second one fails.
void WriteTwoLogs(const fs::path& d) { Write(d, "KESTRA.DAT", "NEWUP\r\n001,002\r\n"); }

// A complete call with an upload in area 12, which the common KESTRA.EXC does not leave out. It
// puts a good call ahead of the bad line in a second log.
const std::string kBobsCall =
    "08:14 BOB SMITH [ANYTOWN, USA] 12/23/26\r\n"
    "      * File [QMODEM.ZIP] UPLOADED (Area 12)\r\n"
    "08:41 Time on 27 min, 33 remaining.\r\n";
// Stands after the overlong line wherever it is used, so the run fails before it gets to
// NEVER.ZIP.
const std::string kSuesCall =
    "09:40 SUE LEE [DALLAS, TX] 12/23/26\r\n"
    "      * File [NEVER.ZIP] UPLOADED (Area 1)\r\n"
    "09:52 Time on 12 min, 48 remaining.\r\n";

}  // namespace

// The directory must already exist, as opening a file does not create it. GAME.ZIP is in area 2
// and only area 5 is left out, so its upload counts. No ACTIVITY.002 is written, which the cases
// with a second log rely on.
void WriteFailureBase(const fs::path& directory) {
  Write(directory, "KESTRA.EXC", "5\r\n");
  Write(directory, "KESTRA.DAT", "NEWUP\r\n001\r\n");
  Write(directory, "ACTIVITY.001", kFailureBaseLog);
}

// Works on a copy, so one case can be told for several directories. With the prefix "/bbs/" the
// text 'DIR/KESTRA.EXC' becomes '/bbs/KESTRA.EXC', and with "" it becomes 'KESTRA.EXC'. A cause
// with neither mark, such as the one for drive C:, comes back unchanged.
std::string FailureCase::CauseIn(std::string_view prefix, const fs::path& directory) const {
  std::string text = cause;
  // Only the first DIR/ is replaced, and 4 is its length. "<DIR>" is not caught here because '>'
  // follows its DIR. Doing this step first also keeps it from matching inside the directory path
  // put in below.
  if (const size_t at = text.find("DIR/"); at != std::string::npos) text.replace(at, 4, prefix);
  constexpr std::string_view kDirectory = "<DIR>";
  if (const size_t at = text.find(kDirectory); at != std::string::npos) {
    text.replace(at, kDirectory.size(), directory.string());
  }
  return text;
}

const std::vector<FailureCase>& FailureCases() {
  // Built once, on the first call, and kept until the program ends, so references to it stay
  // valid. The lambdas must capture nothing, or they would not convert to the setUp function
  // pointer; they read the strings above only when setUp runs.
  static const std::vector<FailureCase> cases = {
      // The exclusion list.
      {"no exclusion list", [](const fs::path& d) { Remove(d, "KESTRA.EXC"); },
       "KESTRA.EXC not found", "cannot open 'DIR/KESTRA.EXC': No such file or directory"},
      {"nothing at all",
       [](const fs::path& d) {
         // Takes away all three files WriteFailureBase wrote. KESTRA.ERR names KESTRA.EXC just as
         // when that file alone is gone, but the cause differs: with both run files absent it
         // tells the user where to run kestra.
         Remove(d, "KESTRA.EXC");
         Remove(d, "KESTRA.DAT");
         Remove(d, "ACTIVITY.001");
       },
       "KESTRA.EXC not found",
       "no KESTRA.DAT or KESTRA.EXC in '<DIR>': run kestra in its directory"},
      {"neither run file, the logs there",
       [](const fs::path& d) {
         // The log stays, and the outcome is the same as for an empty directory: the advice
         // depends on the two run files, not on the logs.
         Remove(d, "KESTRA.EXC");
         Remove(d, "KESTRA.DAT");
       },
       "KESTRA.EXC not found",
       "no KESTRA.DAT or KESTRA.EXC in '<DIR>': run kestra in its directory"},
      {"empty exclusion list", [](const fs::path& d) { Write(d, "KESTRA.EXC", ""); },
       "KESTRA.EXC not found",
       "cannot read 'DIR/KESTRA.EXC': the file is empty; to leave no area out, keep a '*' comment "
       "line in it"},
      {"exclusion list of spaces after an area",
       [](const fs::path& d) { Write(d, "KESTRA.EXC", "5\r\n   "); }, "KESTRA.EXC not found",
       "cannot read 'DIR/KESTRA.EXC': read past the end of the data"},
      // The configuration.
      {"no configuration", [](const fs::path& d) { Remove(d, "KESTRA.DAT"); },
       "KESTRA.DAT not found", "cannot open 'DIR/KESTRA.DAT': No such file or directory"},
      {"configuration a directory",
       [](const fs::path& d) {
         // KESTRA.DAT has to go first. Otherwise it would still be found where case matters in
         // names, and would block the directory where it does not. The cause shows kestra.dat, the
         // name as it stands on disk.
         Remove(d, "KESTRA.DAT");
         fs::create_directory(d / "kestra.dat");
       },
       "KESTRA.DAT not found", "cannot open 'DIR/kestra.dat': Is a directory"},
      {"empty configuration", [](const fs::path& d) { Write(d, "KESTRA.DAT", ""); },
       "KESTRA.DAT is missing [path][filename]", "cannot read 'DIR/KESTRA.DAT': the file is empty"},
      {"configuration of a ctrl-z",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "\x1aNEWUP\r\n"); },
       "KESTRA.DAT is missing [path][filename]",
       "cannot read 'DIR/KESTRA.DAT': read past the end of the data"},
      {"report path beginning with 0",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "0NEWUP\r\n001\r\n"); },
       "KESTRA.DAT is missing [path][filename]",
       "'DIR/KESTRA.DAT': the report path on line 1 begins with 0"},
      {"report path of a lone 0", [](const fs::path& d) { Write(d, "KESTRA.DAT", "0\r\n001\r\n"); },
       "KESTRA.DAT is missing [path][filename]",
       "'DIR/KESTRA.DAT': the report path on line 1 begins with 0"},
      {"only the report path", [](const fs::path& d) { Write(d, "KESTRA.DAT", "NEWUP\r\n"); },
       "KESTRA.DAT is missing ACTIVITY log extension(s)",
       "cannot read 'DIR/KESTRA.DAT': read past the end of the data"},
      {"spaces after the last comma",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "NEWUP\r\n001,  "); },
       "KESTRA.DAT is missing ACTIVITY log extension(s)",
       "cannot read 'DIR/KESTRA.DAT': read past the end of the data"},
      // The first log, before any upload is written.
      {"missing log", [](const fs::path& d) { Remove(d, "ACTIVITY.001"); },
       "KESTRA could not find ACTIVITY.001",
       "cannot open 'DIR/ACTIVITY.001': No such file or directory"},
      {"empty log", [](const fs::path& d) { Write(d, "ACTIVITY.001", ""); },
       "KESTRA could not find ACTIVITY.001", "cannot read 'DIR/ACTIVITY.001': the file is empty"},
      {"empty first slot",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "NEWUP\r\n\r\n001\r\n"); },
       "KESTRA could not find ACTIVITY.", "cannot open 'DIR/ACTIVITY.': No such file or directory",
       false,
       "kestra: warning: KESTRA.DAT line 2: empty line, so the first log looked for is "
       "'ACTIVITY.', with no extension\n"},
      {"overlong line outside a call",
       [](const fs::path& d) { Write(d, "ACTIVITY.001", "x\r\n" + kFarTooLong + "\r\n"); },
       "KESTRA could not find ACTIVITY.001",
       "cannot read 'DIR/ACTIVITY.001': line longer than 32767 bytes"},
      {"overlong first line of a call",
       [](const fs::path& d) {
         // The log is the 10:00 line followed by 40000 bytes. A call's opening line has been read,
         // yet the message is still "could not find".
         Write(d, "ACTIVITY.001", BaseLogUpTo("      *") + kFarTooLong + "\r\n");
       },
       "KESTRA could not find ACTIVITY.001",
       "cannot read 'DIR/ACTIVITY.001': line longer than 32767 bytes"},
      {"overlong line inside a call",
       [](const fs::path& d) {
         // With the upload line also in place before the overlong one, the message changes to
         // "could not read", while the cause stays the same.
         Write(d, "ACTIVITY.001", BaseLogUpTo("10:30") + kFarTooLong + "\r\n");
       },
       "KESTRA could not read ACTIVITY.001",
       "cannot read 'DIR/ACTIVITY.001': line longer than 32767 bytes"},
      {"unended line of 32768 bytes ending a call",
       [](const fs::path& d) {
         // The 32768 bytes run to the end of the file with no CR LF, so the limit must apply to a
         // line that is never ended.
         Write(d, "ACTIVITY.001",
               "08:14 JANE DOE [ANYTOWN, USA] 12/23/26\r\n08:15 Chat\r\n" + kLongestPlusOne);
       },
       "KESTRA could not read ACTIVITY.001",
       "cannot read 'DIR/ACTIVITY.001': line longer than 32767 bytes"},
      {"overlong line after a call",
       [](const fs::path& d) {
         // The call before the bad line is whole, but the run still fails instead of reporting
         // that one upload.
         Write(d, "ACTIVITY.001", std::string(kFailureBaseLog) + kFarTooLong + "\r\n");
       },
       "KESTRA could not read ACTIVITY.001",
       "cannot read 'DIR/ACTIVITY.001': line longer than 32767 bytes"},
      // The second log, after the first one's upload was written.
      {"second log missing", WriteTwoLogs, "KESTRA could not find ACTIVITY.002",
       "cannot open 'DIR/ACTIVITY.002': No such file or directory"},
      {"second log empty",
       [](const fs::path& d) {
         // WriteTwoLogs changes only KESTRA.DAT; ACTIVITY.001 is still the common log, so the
         // second log is reached. An empty log gets the same message as a missing one, and only
         // the cause tells them apart.
         WriteTwoLogs(d);
         Write(d, "ACTIVITY.002", "");
       },
       "KESTRA could not find ACTIVITY.002", "cannot read 'DIR/ACTIVITY.002': the file is empty"},
      {"second log a directory",
       [](const fs::path& d) {
         WriteTwoLogs(d);
         // Nothing needs removing first, because the common directory has no ACTIVITY.002.
         fs::create_directory(d / "ACTIVITY.002");
       },
       "KESTRA could not find ACTIVITY.002", "cannot open 'DIR/ACTIVITY.002': Is a directory"},
      {"line of 32768 bytes before the second log's first call",
       [](const fs::path& d) {
         WriteTwoLogs(d);
         // The "node 2" line belongs to no call, so the overlong line comes before any call has
         // begun and the message is "could not find".
         Write(d, "ACTIVITY.002", "node 2\r\n" + kLongestPlusOne + "\r\n" + kSuesCall);
       },
       "KESTRA could not find ACTIVITY.002",
       "cannot read 'DIR/ACTIVITY.002': line longer than 32767 bytes"},
      {"line of 32768 bytes inside a call of the second log",
       [](const fs::path& d) {
         WriteTwoLogs(d);
         // Bob's call is complete and Sue's has only its opening line when the overlong line
         // comes. Since the log already gave one call, the message is "could not read".
         Write(d, "ACTIVITY.002",
               "Wildcat! activity log, node 2\r\n" + kBobsCall +
                   "09:40 SUE LEE [DALLAS, TX] 12/23/26\r\n" + kLongestPlusOne +
                   "\r\n      * File [NEVER.ZIP] UPLOADED (Area 1)\r\n");
       },
       "KESTRA could not read ACTIVITY.002",
       "cannot read 'DIR/ACTIVITY.002': line longer than 32767 bytes"},
      {"line of 32768 bytes between calls of the second log",
       [](const fs::path& d) {
         WriteTwoLogs(d);
         // The bad line directly follows the end of Bob's call, so it falls in no call, yet the
         // message is "could not read" as it is inside one.
         Write(d, "ACTIVITY.002", kBobsCall + kLongestPlusOne + "\r\n" + kSuesCall);
       },
       "KESTRA could not read ACTIVITY.002",
       "cannot read 'DIR/ACTIVITY.002': line longer than 32767 bytes"},
      // The report, once every log was read.
      {"report in a missing directory",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "DISPLAY\\NEWUP\r\n001\r\n"); },
       "KESTRA could not write DISPLAY\\NEWUP.BBS",
       "cannot create 'DIR/DISPLAY/NEWUP.BBS': No such file or directory"},
      {"report two missing directories down",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "NO\\SUCH\\NEWUP\r\n001\r\n"); },
       "KESTRA could not write NO\\SUCH\\NEWUP.BBS",
       "cannot create 'DIR/NO/SUCH/NEWUP.BBS': No such file or directory"},
      {"report on an unmapped drive",
       [](const fs::path& d) { Write(d, "KESTRA.DAT", "C:\\BBS\\NEWUP\r\n001\r\n"); },
       "KESTRA could not write C:\\BBS\\NEWUP.BBS",
       "cannot create 'C:\\BBS\\NEWUP.BBS': drive C: has no host directory: set KESTRA_DRIVE_C",
       true},
  };
  return cases;
}

}  // namespace kestra::testing
