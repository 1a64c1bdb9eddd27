// Writing the report. Every fixed text of the file is one constant below.
#include "report/report_writer.h"

#include <cstring>
#include <string>

#include "base/box_drawing.h"
#include "base/file_names.h"
#include "base/stamps.h"
#include "console/progress_screen.h"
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
constexpr std::string_view kCallerAt = "(at)";
constexpr std::string_view kCallerControl = "?";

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
constexpr size_t kTaglineRoom = kFrameWidth - 4;  // the tagline row less its four edge bytes

std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

// Whether any of the 8 bytes of text from at is one the report rewrites in a caller's text: an
// "@", a byte below 32 or a 127. (Each test is exact about whether any byte is one, though not
// always about which.)
bool WordHoldsRewrite(std::string_view text, size_t at) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x8080808080808080;
  uint64_t bytes;
  std::memcpy(&bytes, text.data() + at, sizeof bytes);
  const auto anyZero = [](uint64_t x) { return ((x - kOnes) & ~x & kHighBits) != 0; };
  const bool anyBelow32 = ((bytes - 32 * kOnes) & ~bytes & kHighBits) != 0;
  return anyBelow32 || anyZero(bytes ^ ('@' * kOnes)) || anyZero(bytes ^ (127 * kOnes));
}

}  // namespace

ReportWriter::ReportWriter(ChannelTable& channels, ProgressScreen& screen)
    : channels_(channels), screen_(screen) {}

void ReportWriter::Tick() { screen_.TickSpinner(ScreenPhase::ReportPhase); }

void ReportWriter::PrintLine(std::string_view text) { report_->PrintText(text, ItemEnd::LineEnd); }

// Appends a caller's text to line in one pass, each "@" as "(at)", so no caller can form an
// @-code, and each control byte (0 to 31, 127) as "?", so none reaches a caller's terminal;
// bytes 128 to 255 are the PC characters callers see, and stay. Eight bytes that need neither
// are passed over at a time.
void ReportWriter::AppendCallerText(std::string_view text) {
  std::string& line = uploadLine_;
  size_t from = 0;
  size_t at = 0;
  while (at < text.size()) {
    if (text.size() - at >= 8 && !WordHoldsRewrite(text, at)) {
      at += 8;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == '@' || byte < 32 || byte == 127) {
      line.append(text.data() + from, at - from);
      line.append(byte == '@' ? kCallerAt : kCallerControl);
      from = at + 1;
    }
    ++at;
  }
  line.append(text.data() + from, text.size() - from);
}

void ReportWriter::BeginReport(std::string_view reportPath, const LocalClock& clock) {
  uploadTotal_ = 0;
  const std::string name = std::string(reportPath) + std::string(kReportExtension);
  report_ = &channels_.OpenForReplacement(kReportChannel, name);
  LineWriter& report = *report_;
  screen_.ShowPhaseLabel(ScreenPhase::ReportPhase, reportPath);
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

void ReportWriter::WriteUploadLine(const UploadEntry& entry) {
  // The line is put together here and printed as one item.
  uploadLine_.assign(kUploadLead);
  AppendCallerText(entry.fileName);
  uploadLine_.append(kUploadedBy);
  AppendCallerText(entry.fullName);
  uploadLine_.append(kThanks);
  AppendCallerText(entry.firstName);
  uploadLine_.append(kUploadEnd);
  PrintLine(uploadLine_);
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
  PrintLine(kTopLeft + Repeat(kDoubleHorizontal, kFrameWidth - 2) + kTopRight);
  Tick();
  report.PrintText(kRed, ItemEnd::Join);
  report.PrintText(std::string_view(&kSingleVertical, 1), ItemEnd::Join);
  report.PrintText(kTitle, ItemEnd::Join);
  report.PrintText(settings::reportCredit, ItemEnd::Join);
  report.PrintText(kRed, ItemEnd::Join);
  PrintLine(std::string_view(&kSingleVertical, 1));
  Tick();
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
  channels_.CloseAll();
}

}  // namespace kestra
