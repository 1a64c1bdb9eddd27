// Test support: the report's layout, written out independently of the report writer.
#include "support/report_oracle.h"

#include "base/box_drawing.h"
#include "default_settings.h"

namespace kestra::testing {

namespace {

// Builds the expected report from separate pieces, so a writer's output can be compared with it
// byte for byte, and picks upload lines back out of a finished report. ExpectedReport joins the
// header, then the upload lines or the no-uploads block, then the footer. ReportUploadLine and
// ReportUploads share the four marker texts below, so a line built by one can be split again by
// the other. ReportUploadLine inserts its fields unchanged: raw caller text has to go through
// ShownCallerText first.
constexpr std::string_view kUploadLead = "@0A@ ";
constexpr std::string_view kUploadedBy = "@0E@ was uploaded by @0A@";
constexpr std::string_view kThanks = "@0E@.....thanks@0A@ ";
constexpr std::string_view kUploadEnd = "@0E@.";
constexpr size_t kFrameWidth = 79;

std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

// The count comes first in this constructor; swapped arguments would still compile and take the
// byte's value as the length.
std::string Repeat(char byte, size_t count) { return std::string(count, byte); }

}  // namespace

ReportTexts DefaultReportTexts() {
  return ReportTexts{settings::defaults::reportCredit, settings::defaults::reportTagline};
}

bool ReportTextsAreDefaults() {
  return settings::reportCredit == settings::defaults::reportCredit &&
         settings::reportTagline == settings::defaults::reportTagline;
}

// Colour codes take bytes but no columns: the first rule is 4 + 79 + 2 = 85 bytes long and still
// 79 columns wide.
std::string ReportHeader(std::string_view date) {
  return Line("@CLS@ @NOSTOP@") + Line("@0C@" + Repeat(box::kDoubleHorizontal, kFrameWidth)) +
         Line("@0B@ These files were uploaded on " + std::string(date) + " to: @0F@ @BBS@") +
         Line("@0C@" + Repeat(box::kSingleHorizontal, kFrameWidth) + "@0A@");
}

std::string ShownCallerText(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    // Where char is signed, byte 144 would compare as -112, count as below 32 and come out as "?".
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '@') {
      shown += "(at)";
    } else if (byte < 32 || byte == 127) {
      shown += '?';
    } else {
      shown += c;
    }
  }
  return shown;
}

// GAME.ZIP, JOHN SMITH and JOHN give "@0A@ GAME.ZIP@0E@ was uploaded by @0A@JOHN
// SMITH@0E@.....thanks@0A@ JOHN@0E@.".
std::string ReportUploadLine(const ReportUpload& upload) {
  return Line(std::string(kUploadLead) + upload.fileName + std::string(kUploadedBy) +
              upload.fullName + std::string(kThanks) + upload.firstName + std::string(kUploadEnd));
}

std::string ReportNoUploads() {
  const std::string blanks = Line(" ") + Line(" ") + Line(" ") + Line(" ");
  return blanks + Line("                     NO UPLOADS YET TODAY!") + blanks;
}

std::string ReportFooter(uint64_t total, std::string_view clock, const ReportTexts& texts) {
  // The tagline is centred in the 75 columns between the bottom edge's corners and joins.
  const size_t left = (75 - texts.tagline.size()) / 2;
  // The right side takes the odd column: a tagline of 20 leaves 55, split into 27 and 28. The
  // tagline must fit in 75 bytes, because the sizes are unsigned and a longer one would wrap
  // round.
  const size_t right = 75 - texts.tagline.size() - left;
  // The credit is not padded. The rest of its row takes 45 columns, so the right edge meets the
  // 79-column frame only when the credit shows 34.
  return Line("@0C@" + Repeat(box::kSingleHorizontal, kFrameWidth)) +
         Line(" @0B@A total of@0F@ " + std::to_string(total) +
              " @0B@files have been uploaded today as of " + std::string(clock)) +
         Line("@0C@" + Repeat(box::kDownSingleRightDouble, 1) +
              Repeat(box::kDoubleHorizontal, kFrameWidth - 2) + box::kDownSingleLeftDouble) +
         Line("@0C@" + Repeat(box::kSingleVertical, 1) +
              "@1F@  BBS DAILY UPLOAD REPORT@1A@    [KESTRA v2.00]@1F@" +
              std::string(texts.credit) + "@0C@" + box::kSingleVertical) +
         Line("@0C@" + Repeat(box::kUpSingleRightDouble, 1) + Repeat(box::kDoubleHorizontal, left) +
              box::kVerticalSingleLeftDouble + "@0F@" + std::string(texts.tagline) + "@0C@" +
              box::kVerticalSingleRightDouble + Repeat(box::kDoubleHorizontal, right) +
              box::kUpSingleLeftDouble) +
         Line(" ") + Line("@PAUSE@");
}

std::string ExpectedReport(const std::vector<ReportUpload>& uploads, std::string_view date,
                           std::string_view clock, const ReportTexts& texts) {
  std::string report = ReportHeader(date);
  for (const ReportUpload& upload : uploads) report += ReportUploadLine(upload);
  if (uploads.empty()) report += ReportNoUploads();
  return report + ReportFooter(uploads.size(), clock, texts);
}

std::vector<ReportUpload> ReportUploads(std::string_view report) {
  // Lines are cut at the LF, so the CR is still on them and belongs to the end marker; a line
  // ended by a bare LF is not taken as an upload.
  const std::string lineEnd = std::string(kUploadEnd) + "\r";
  std::vector<ReportUpload> uploads;
  size_t start = 0;
  for (size_t end = report.find('\n'); end != std::string::npos; end = report.find('\n', start)) {
    std::string_view line = report.substr(start, end - start);
    start = end + 1;
    // The two markers cannot overlap, so a line that passes has at least 11 bytes and both
    // removals stay in range.
    if (!line.starts_with(kUploadLead) || !line.ends_with(lineEnd)) continue;
    line.remove_prefix(kUploadLead.size());
    line.remove_suffix(lineEnd.size());
    // Shown caller text holds no "@", so the first match of a marker is the line's own and not
    // part of a name.
    const size_t by = line.find(kUploadedBy);
    const size_t thanks = line.find(kThanks);
    if (by == std::string_view::npos || thanks == std::string_view::npos) continue;
    // For GAME.ZIP by JOHN SMITH, by is 8 and thanks is 43: the full name has 43 - 8 - 25 = 10
    // bytes, and the first name starts at 43 + 20 = 63.
    uploads.push_back(ReportUpload{
        std::string(line.substr(0, by)),
        std::string(line.substr(by + kUploadedBy.size(), thanks - by - kUploadedBy.size())),
        std::string(line.substr(thanks + kThanks.size()))});
  }
  return uploads;
}

}  // namespace kestra::testing
