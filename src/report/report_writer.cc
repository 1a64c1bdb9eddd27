// Writing the report. Every fixed text of the file is one constant below.
#include "report/report_writer.h"

#include <cstring>
#include <string>

#include "base/box_drawing.h"
#include "base/file_names.h"
#include "base/stamps.h"
#include "console/progress_screen.h"
#include "report/caller_text.h"
#include "settings.h"
#include "textio/channel_table.h"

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

constexpr std::string_view kBlankLine = " ";
constexpr std::string_view kNoUploads = "                     NO UPLOADS YET TODAY!";
constexpr int kBlankLinesAroundNoUploads = 4;

constexpr std::string_view kTotalLead = " @0B@A total of@0F@";
constexpr std::string_view kTotalTail = "@0B@files have been uploaded today as of ";
constexpr std::string_view kTitle = "@1F@  BBS DAILY UPLOAD REPORT@1A@    [KESTRA v2.00]@1F@";
constexpr std::string_view kWhite = "@0F@";
constexpr std::string_view kPause = "@PAUSE@";

using box::kDoubleHorizontal;
using box::kSingleHorizontal;
using box::kSingleVertical;
// The title box: double top and bottom edges, single sides, the tagline set into the bottom.
constexpr char kTopLeft = box::kDownSingleRightDouble;
constexpr char kTopRight = box::kDownSingleLeftDouble;
constexpr char kBottomLeft = box::kUpSingleRightDouble;
constexpr char kBottomRight = box::kUpSingleLeftDouble;
constexpr char kLeftDoubleJoin = box::kVerticalSingleLeftDouble;
constexpr char kRightDoubleJoin = box::kVerticalSingleRightDouble;

constexpr size_t kFrameWidth = 79;
// The four edge bytes are the two corners and the two joins around the tagline, so 75 columns are
// left for the tagline and the double edge on both sides of it.
constexpr size_t kTaglineRoom = kFrameWidth - 4;  // the tagline row less its four edge bytes

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

// Writes text from out on; answers the end of it.
char* Put(std::string_view text, char* out) {
  // Nothing is checked here and no terminating zero is written: the caller must have reserved
  // text.size() bytes from out on.
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Writes the upload line of a file name and the CallerTail of its caller from out on; returns
// the end of it.
char* BuildUploadLine(std::string_view fileName, std::string_view callerTail, char* out) {
  out = Put(kUploadLead, out);
  out = CopyCallerText(fileName, out);
  // The tail goes in as it is. CallerTail has already rewritten the names in it, and a second pass
  // would turn its own colour codes into text, "@0E@" into "(at)0E(at)".
  return Put(callerTail, out);
}

}  // namespace

// Both references are kept, so the table and the screen must outlive the writer. No report is open
// yet: BeginReport has to come before any printing.
ReportWriter::ReportWriter(ChannelTable& channels, ProgressScreen& screen)
    : channels_(channels), screen_(screen) {}

void ReportWriter::Tick() { screen_.TickSpinner(ScreenPhase::ReportPhase); }

// Ends the line; items printed before it with ItemEnd::Join stand on the same line.
void ReportWriter::PrintLine(std::string_view text) { report_->PrintText(text, ItemEnd::LineEnd); }

void ReportWriter::BeginReport(std::string_view reportPath, const LocalClock& clock) {
  uploadTotal_ = 0;
  const std::string name = std::string(reportPath) + std::string(kReportExtension);
  report_ = &channels_.OpenForReplacement(kReportChannel, name);
  LineWriter& report = *report_;
  screen_.ShowPhaseLabel(ScreenPhase::ReportPhase, reportPath);
  // The clock is read after the report has been opened, so the date in the heading is that of the
  // opening or later.
  const std::string date = TakeDateStamp(clock());

  PrintLine(kHeaderStart);
  Tick();
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(Repeat(kDoubleHorizontal, kFrameWidth));
  Tick();
  report.PrintText(kDateLead, ItemEnd::Join);
  report.PrintText(date, ItemEnd::Join);
  PrintLine(kDateTail);
  Tick();
  report.PrintText(kRed, ItemEnd::Join);
  report.PrintText(Repeat(kSingleHorizontal, kFrameWidth), ItemEnd::Join);
  PrintLine(kLightGreen);
  Tick();
}

// The tail is built once per call and reused for the call's further uploads, so entries with the
// same call number must carry the same names. The view returned points into callerTail_ and holds
// only until the next rebuild.
std::string_view ReportWriter::CallerTail(const UploadEntry& entry) {
  // The empty test forces the first build, whatever number tailCall_ starts with; a built tail is
  // never empty, as its fixed texts alone take 50 bytes.
  if (entry.call != tailCall_ || callerTail_.empty()) {
    tailCall_ = entry.call;
    // Sized for the worst case, every name byte an "@" that grows to four. "Ann Lee" and "Ann"
    // reserve 50 + 4 * 10 = 90 bytes and use 60; the second resize cuts the rest off.
    callerTail_.resize(kUploadedBy.size() + kThanks.size() + kUploadEnd.size() +
                       CallerTextRoom(entry.fullName.size() + entry.firstName.size()));
    char* out = Put(kUploadedBy, callerTail_.data());
    out = CopyCallerText(entry.fullName, out);
    out = Put(kThanks, out);
    out = CopyCallerText(entry.firstName, out);
    out = Put(kUploadEnd, out);
    callerTail_.resize(static_cast<size_t>(out - callerTail_.data()));
  }
  return callerTail_;
}

void ReportWriter::WriteUploadLine(const UploadEntry& entry) {
  // The line is put together in the report's buffer, or, when the buffer may not have room for
  // it, on its own and printed as one item.
  const std::string_view tail = CallerTail(entry);
  // An upper bound: only the file name can still grow, since the tail is already rewritten.
  // "GAMES12.ZIP" with a 60-byte tail asks for 5 + 44 + 60 = 109 bytes and writes 76, which is why
  // the line is ended at the pointer BuildUploadLine returns.
  const size_t room = kUploadLead.size() + CallerTextRoom(entry.fileName.size()) + tail.size();
  if (char* out = report_->LineRoom(room)) {
    report_->EndLineAt(BuildUploadLine(entry.fileName, tail, out));
  } else {
    uploadLine_.resize(room);
    const char* end = BuildUploadLine(entry.fileName, tail, uploadLine_.data());
    uploadLine_.resize(static_cast<size_t>(end - uploadLine_.data()));
    PrintLine(uploadLine_);
  }
  // FinishReport prints this count and chooses the "NO UPLOADS" block by it.
  ++uploadTotal_;
  Tick();
}

void ReportWriter::FinishReport(std::string_view clockStamp) {
  LineWriter& report = *report_;
  if (uploadTotal_ > 0) {
    Tick();
  } else {
    for (int i = 0; i < kBlankLinesAroundNoUploads; ++i) PrintLine(kBlankLine);
    PrintLine(kNoUploads);
    for (int i = 0; i < kBlankLinesAroundNoUploads; ++i) PrintLine(kBlankLine);
  }

  Tick();
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(Repeat(kSingleHorizontal, kFrameWidth));
  Tick();
  Tick();
  report.PrintText(kTotalLead, ItemEnd::Join);
  report.PrintNumber(uploadTotal_, ItemEnd::Join);
  report.PrintText(kTotalTail, ItemEnd::Join);
  PrintLine(clockStamp);
  Tick();
  report.PrintText(kRed, ItemEnd::Join);
  // Corners included, the edge is 1 + 77 + 1 = 79 columns, as wide as the rules above.
  PrintLine(kTopLeft + Repeat(kDoubleHorizontal, kFrameWidth - 2) + kTopRight);
  Tick();
  report.PrintText(kRed, ItemEnd::Join);
  // A single char has no terminating zero, so the view is given its length of 1.
  report.PrintText(std::string_view(&kSingleVertical, 1), ItemEnd::Join);
  report.PrintText(kTitle, ItemEnd::Join);
  // Nothing pads this row. The title shows 43 columns without its colour codes, so the credit must
  // show 34 for the right side to meet the 79-column edges.
  report.PrintText(settings::reportCredit, ItemEnd::Join);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(std::string_view(&kSingleVertical, 1));
  Tick();
  // The tagline may have at most 75 bytes, because the subtraction is unsigned. An odd remainder
  // puts the extra column on the right: 20 bytes leave 55, split into 27 and 28.
  const size_t left = (kTaglineRoom - settings::reportTagline.size()) / 2;
  const size_t right = kTaglineRoom - settings::reportTagline.size() - left;
  report.PrintText(kRed, ItemEnd::Join);
  report.PrintText(kBottomLeft + Repeat(kDoubleHorizontal, left) + kLeftDoubleJoin, ItemEnd::Join);
  report.PrintText(kWhite, ItemEnd::Join);
  report.PrintText(settings::reportTagline, ItemEnd::Join);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(kRightDoubleJoin + Repeat(kDoubleHorizontal, right) + kBottomRight);
  Tick();
  PrintLine(kBlankLine);
  PrintLine(kPause);

  screen_.MarkPhaseDone(ScreenPhase::ReportPhase);
  // This acts on the whole channel table, not just the report's channel, so nothing may be printed
  // through report_ afterwards until BeginReport sets it again.
  channels_.CloseAll();
}

}  // namespace kestra
