// Writing the report. Every fixed text of the file is one constant below; CP437 box bytes are
// written as \x escapes.
#include "report/report_writer.h"

#include <string>

#include "run/run.h"
#include "run/stamps.h"
#include "settings.h"

namespace kestra {

namespace {

constexpr std::string_view kHeaderStart = "@CLS@ @NOSTOP@";
constexpr std::string_view kRed = "@0C@";
constexpr std::string_view kLightGreen = "@0A@";
constexpr std::string_view kDateLead = "@0B@ These files were uploaded on ";
constexpr std::string_view kDateTail = " to: @0F@ @BBS@";

constexpr std::string_view kUploadLead = "@0A@ ";
constexpr std::string_view kUploadedBy = "@0E@ was uploaded by @0A@";
constexpr std::string_view kThanks = "@0E@.....thanks@0A@ ";
constexpr std::string_view kUploadEnd = "@0E@.";
constexpr std::string_view kCallerAt = "(at)";

constexpr std::string_view kBlankLine = " ";
constexpr std::string_view kNoUploads = "                     NO UPLOADS YET TODAY!";
constexpr int kBlankLinesAroundNoUploads = 4;

constexpr std::string_view kTotalLead = " @0B@A total of@0F@";
constexpr std::string_view kTotalTail = "@0B@files have been uploaded today as of ";
constexpr std::string_view kTitle = "@1F@  BBS DAILY UPLOAD REPORT@1A@    [KESTRA v2.00]@1F@";
constexpr std::string_view kWhite = "@0F@";
constexpr std::string_view kPause = "@PAUSE@";

constexpr char kSingleVertical = '\xB3';
constexpr char kLeftDoubleJoin = '\xB5';   // vertical single and left double
constexpr char kTopRight = '\xB8';
constexpr char kBottomRight = '\xBE';
constexpr char kSingleHorizontal = '\xC4';
constexpr char kRightDoubleJoin = '\xC6';  // vertical single and right double
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kBottomLeft = '\xD4';
constexpr char kTopLeft = '\xD5';

constexpr size_t kFrameWidth = 79;
constexpr size_t kTaglineRoom = kFrameWidth - 4;  // the tagline row less its four edge bytes

LineWriter& Report(Run& run) { return run.channels.Writer(kReportChannel); }

void Tick(Run& run) { run.screen.TickSpinner(ScreenPhase::ReportPhase); }

void PrintLine(LineWriter& report, std::string_view text) { report.PrintText(text, ItemEnd::LineEnd); }

// Writes a caller's text with each "@" as "(at)", so no caller can form an @-code.
void PrintCallerText(LineWriter& report, std::string_view text) {
  for (size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@')) {
    report.PrintText(text.substr(0, at), ItemEnd::Join);
    report.PrintText(kCallerAt, ItemEnd::Join);
    text.remove_prefix(at + 1);
  }
  report.PrintText(text, ItemEnd::Join);
}

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

}  // namespace

void BeginReport(Run& run) {
  RunState& state = run.state;
  state.uploadTotal = 0;
  const std::string name = state.reportPath + std::string(kReportExtension);
  LineWriter& report = run.channels.OpenForOutput(kReportChannel, name);
  run.screen.ShowPhaseLabel(ScreenPhase::ReportPhase, state.reportPath);
  const std::string date = TakeDateStamp(run.context.clock());

  PrintLine(report, kHeaderStart);
  Tick(run);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(report, Repeat(kDoubleHorizontal, kFrameWidth));
  Tick(run);
  report.PrintText(kDateLead, ItemEnd::Join);
  report.PrintText(date, ItemEnd::Join);
  PrintLine(report, kDateTail);
  Tick(run);
  report.PrintText(kRed, ItemEnd::Join);
  report.PrintText(Repeat(kSingleHorizontal, kFrameWidth), ItemEnd::Join);
  PrintLine(report, kLightGreen);
  Tick(run);
}

void WriteUploadLine(Run& run, const UploadEntry& entry) {
  ++run.state.uploadsWritten;
  LineWriter& report = Report(run);
  report.PrintText(kUploadLead, ItemEnd::Join);
  PrintCallerText(report, entry.fileName);
  report.PrintText(kUploadedBy, ItemEnd::Join);
  PrintCallerText(report, entry.fullName);
  report.PrintText(kThanks, ItemEnd::Join);
  PrintCallerText(report, entry.firstName);
  PrintLine(report, kUploadEnd);
  Tick(run);
}

void FinishReport(Run& run) {
  RunState& state = run.state;
  LineWriter& report = Report(run);
  if (state.uploadsWritten > 0) {
    Tick(run);
  } else {
    for (int i = 0; i < kBlankLinesAroundNoUploads; ++i) PrintLine(report, kBlankLine);
    PrintLine(report, kNoUploads);
    for (int i = 0; i < kBlankLinesAroundNoUploads; ++i) PrintLine(report, kBlankLine);
  }

  Tick(run);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(report, Repeat(kSingleHorizontal, kFrameWidth));
  Tick(run);
  Tick(run);
  report.PrintText(kTotalLead, ItemEnd::Join);
  report.PrintNumber(state.uploadTotal, ItemEnd::Join);
  report.PrintText(kTotalTail, ItemEnd::Join);
  PrintLine(report, state.clockStamp);
  Tick(run);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(report, kTopLeft + Repeat(kDoubleHorizontal, kFrameWidth - 2) + kTopRight);
  Tick(run);
  report.PrintText(kRed, ItemEnd::Join);
  report.PrintText(std::string_view(&kSingleVertical, 1), ItemEnd::Join);
  report.PrintText(kTitle, ItemEnd::Join);
  report.PrintText(settings::reportCredit, ItemEnd::Join);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(report, std::string_view(&kSingleVertical, 1));
  Tick(run);
  const size_t left = (kTaglineRoom - settings::reportTagline.size()) / 2;
  const size_t right = kTaglineRoom - settings::reportTagline.size() - left;
  report.PrintText(kRed, ItemEnd::Join);
  report.PrintText(kBottomLeft + Repeat(kDoubleHorizontal, left) + kLeftDoubleJoin, ItemEnd::Join);
  report.PrintText(kWhite, ItemEnd::Join);
  report.PrintText(settings::reportTagline, ItemEnd::Join);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(report, kRightDoubleJoin + Repeat(kDoubleHorizontal, right) + kBottomRight);
  Tick(run);
  PrintLine(report, kBlankLine);
  PrintLine(report, kPause);

  run.screen.MarkPhaseDone(ScreenPhase::ReportPhase);
  run.channels.CloseAll();
}

}  // namespace kestra
