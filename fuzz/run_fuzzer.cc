// Fuzz target: a whole run in a scratch directory whose files are cut from the input.
//
// Input: parts separated by the byte 0x1D: KESTRA.EXC, KESTRA.DAT, the earlier KESTRA.ERR, then
// one part per activity log, "<extension>" LF "<log bytes>". A missing part is a missing file.
// "/" and "\" in KESTRA.DAT and in extensions become "_", so nothing is written outside the
// scratch directory.
//
// The scan path is chosen by the input's length, so every path is held to the model.
// After the run: the run returned 0 and closed every file; KESTRA.ERR's text before its append
// point is unchanged and it gained exactly the entry a model of the run predicts, or nothing;
// a run that failed left every other file byte for byte as it was and added none (no report,
// no temporary file), and a finished run added or replaced only the report, which has the
// model's lines and total; every "@" in it opens one of the report's own codes. Only files
// named as a dead run's temporary files may vanish, as the model says.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "fuzz/run_model.h"
#include "logs/activity_log.h"
#include "run/run_program.h"
#include "support/report_oracle.h"
#include "textio/dos_name.h"
#include "textio/field_reader.h"

namespace {

namespace fs = std::filesystem;
using std::string;
using std::string_view;

constexpr char kPartSeparator = 0x1D;
constexpr char kCtrlZ = 26;
const string kRule = "\r\n" + string(79, '-') + "\r\n";
constexpr string_view kEntryLead = "12-23-26      1:05pm        ";
const string kHeader = kestra::testing::ReportHeader();
constexpr string_view kCodes[] = {"@CLS@", "@NOSTOP@", "@BBS@", "@PAUSE@", "@0A@", "@0B@",
                                  "@0C@",  "@0E@",     "@0F@",  "@1A@",    "@1F@"};
constexpr string_view kFixedMessages[] = {"KESTRA.EXC not found", "KESTRA.DAT not found",
                                          "KESTRA.DAT is missing [path][filename]",
                                          "KESTRA.DAT is missing ACTIVITY log extension(s)"};
constexpr string_view kMessageLeads[] = {"KESTRA could not find ACTIVITY.",
                                         "KESTRA could not read ACTIVITY.",
                                         "KESTRA could not write "};

[[noreturn]] void Fault(const char* what) {
  std::fprintf(stderr, "run fault: %s\n", what);
  std::abort();
}

void WriteFile(const fs::path& path, string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::optional<string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return string(std::istreambuf_iterator<char>(in), {});
}

string Sanitized(string_view text) {
  string out(text);
  for (char& c : out) {
    if (c == '/' || c == '\\') c = '_';
  }
  return out;
}

// The lowest free descriptor: unchanged by a run that closes what it opens.
int LowestFreeDescriptor() {
  const int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  close(fd);
  return fd;
}

// Where the error log's new text starts: its first Ctrl-Z among the last 128 bytes, or its end.
size_t AppendPoint(string_view log) {
  const size_t from = log.size() > 128 ? log.size() - 128 : 0;
  const size_t mark = log.find(kCtrlZ, from);
  return mark == string_view::npos ? log.size() : mark;
}

bool IsKnownMessage(string_view message) {
  for (string_view fixed : kFixedMessages) {
    if (message == fixed) return true;
  }
  for (string_view lead : kMessageLeads) {
    if (message.starts_with(lead)) return true;
  }
  return false;
}

// The message of the one entry added after point, or nothing when the log is unchanged.
std::optional<string> NewEntry(string_view before, string_view after) {
  const size_t point = AppendPoint(before);
  if (after.substr(0, point) != before.substr(0, point)) Fault("error log text changed");
  if (after == before) return std::nullopt;
  const string_view added = after.substr(point);
  if (!added.starts_with(kEntryLead)) Fault("error log entry has no date and time");
  // The entry ends at a rule line; what follows it is old text it did not reach.
  for (size_t at = added.find(kRule, kEntryLead.size()); at != string_view::npos;
       at = added.find(kRule, at + 1)) {
    const size_t end = point + at + kRule.size();
    if ((end == after.size() && end >= before.size()) ||
        (after.size() == before.size() && after.substr(end) == before.substr(end))) {
      string message(added.substr(kEntryLead.size(), at - kEntryLead.size()));
      if (!IsKnownMessage(message)) Fault("error log entry with an unknown message");
      return message;
    }
  }
  Fault("error log gained something other than one entry");
}

// Every "@" opens one of the report's own codes, so no caller text forms a code.
void CheckCodes(string_view report) {
  for (size_t at = report.find('@'); at != string_view::npos; at = report.find('@', at)) {
    bool known = false;
    for (string_view code : kCodes) {
      if (report.substr(at, code.size()) == code) {
        at += code.size();
        known = true;
        break;
      }
    }
    if (!known) Fault("an @ in the report that opens no report code");
  }
}

// Every file of directory and its bytes.
std::map<string, string> Snapshot(const fs::path& directory) {
  std::map<string, string> files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    files[entry.path().filename().string()] = ReadFile(entry.path()).value_or(string());
  }
  return files;
}

const fs::path& ScratchRoot() {
  static const fs::path root = [] {
    string pattern =
        (fs::exists("/dev/shm") ? string("/dev/shm") : fs::temp_directory_path().string()) +
        "/kestra-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) Fault("no scratch directory");
    return fs::path(pattern);
  }();
  return root;
}

// The runs map no DOS drive: a drive letter in the report path fails as unmapped, and nothing
// is written outside the scratch directory.
void UnmapDrives() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(kestra::DriveVariable(letter).c_str());
}

// The name of the report file of the model's path, or "" for a drive no variable maps.
string ReportName(const fs::path& directory, const string& reportPath) {
  try {
    return kestra::ResolveDosName(directory, reportPath + ".BBS").filename().string();
  } catch (const kestra::UnmappedDrive&) {
    return string();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool unmapped = (UnmapDrives(), true);
  (void)unmapped;
  std::vector<string_view> parts;
  string_view rest(reinterpret_cast<const char*>(data), size);
  for (size_t end; (end = rest.find(kPartSeparator)) != string_view::npos;) {
    parts.push_back(rest.substr(0, end));
    rest.remove_prefix(end + 1);
  }
  parts.push_back(rest);
  if (parts.size() > 40) return 0;

  const fs::path directory = ScratchRoot() / "run";
  fs::remove_all(directory);
  fs::create_directory(directory);
  auto place = [&](const string& name, string_view bytes) { WriteFile(directory / name, bytes); };
  if (parts.size() > 0) place("KESTRA.EXC", parts[0]);
  if (parts.size() > 1) place("KESTRA.DAT", Sanitized(parts[1]));
  const string errorLog = parts.size() > 2 ? string(parts[2]) : string();
  if (parts.size() > 2) place("KESTRA.ERR", errorLog);
  for (size_t i = 3; i < parts.size(); ++i) {
    const size_t lf = parts[i].find('\n');
    string extension = Sanitized(parts[i].substr(0, lf));
    std::erase(extension, '\0');
    if (extension.empty() || extension.size() > 40) continue;
    place("ACTIVITY." + extension,
          lf == string_view::npos ? string_view() : parts[i].substr(lf + 1));
  }

  const kestra::fuzz::ModelRun model = kestra::fuzz::ModelTheRun(directory);
  const string reportName = ReportName(directory, model.reportPath);

  // Every scan path, chosen by the input's length: each must give the model's run.
  const kestra::ScanPath wanted = kestra::kScanPaths[size % 4];
  const kestra::ScanPath path = kestra::ProcessorRuns(wanted) ? wanted : kestra::ScanPath::Portable;

  const std::map<string, string> before = Snapshot(directory);
  const int freeBefore = LowestFreeDescriptor();
  kestra::ProgressScreen screen;
  kestra::RunContext context{
      directory, [] { return kestra::LocalTime{2026, 12, 23, 13, 5, 12, 0}; }, screen, path};
  const kestra::RunOutcome outcome = kestra::RunProgram(context);
  if (outcome.stopSignal != 0) Fault("run returned a signal");
  // The scratch directory is writable, so the error log is always written.
  if (!outcome.diagnostic.empty()) Fault("run failed inside its exit");
  if (LowestFreeDescriptor() != freeBefore) Fault("a file was left open");

  const std::optional<string> logAfter = ReadFile(directory / "KESTRA.ERR");
  if (!logAfter && parts.size() > 2) Fault("error log vanished");
  const std::optional<string> message = NewEntry(errorLog, logAfter.value_or(string()));
  if (message != model.message) Fault("the run ended otherwise than the model");

  std::map<string, string> after = Snapshot(directory);
  if (!message) {
    const auto report = after.find(reportName);
    if (report == after.end()) Fault("a finished run wrote no report");
    CheckCodes(report->second);
    const string expected = kHeader +
                            (model.total == 0 ? kestra::testing::ReportNoUploads() : model.body) +
                            kestra::testing::ReportFooter(model.total);
    if (report->second != expected) Fault("the finished report differs from the model");
    after.erase(report);
  }
  after.erase("KESTRA.ERR");
  for (const auto& [name, bytes] : after) {
    const auto earlier = before.find(name);
    if (earlier == before.end())
      Fault("the run left a new file: a partial report or its temporary file");
    if (earlier->second != bytes) Fault("the run changed a file it should have left as it was");
  }
  for (const auto& [name, bytes] : before) {
    const bool removed =
        std::find(model.removed.begin(), model.removed.end(), name) != model.removed.end();
    const bool replaced = !message && name == reportName;
    if (!after.contains(name) && !removed && !replaced && name != "KESTRA.ERR") {
      Fault("a file vanished");
    }
    if (removed && after.contains(name)) Fault("a dead run's temporary file was not removed");
  }
  return 0;
}
