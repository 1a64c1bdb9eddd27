// Reading the exclusion list.
#include "config/exclusion_list.h"

#include <string>
#include <vector>

#include "base/file_names.h"
#include "base/run_failure.h"
#include "console/progress_screen.h"
#include "textio/channel_table.h"
#include "textio/field_reader.h"

namespace kestra {

namespace {

constexpr std::string_view kAreaLead = "(Area ";

// The screen shows the phase label again after storing entries 1 to 9 and 11 to 18.
constexpr bool ShowsLabelAfter(int stored) {
  return (stored >= 1 && stored <= 9) || (stored >= 11 && stored <= 18);
}

// The numbers of an area such as "9 14", which a sysop most likely meant as two areas; empty
// for any other area ("SYSOP", "12", "Area 6, east").
std::vector<std::string> NumbersApart(std::string_view area) {
  std::vector<std::string> numbers;
  bool apart = false;
  for (const char c : area) {
    if (c == ' ' || c == '\t') {
      apart = true;
    } else if (c >= '0' && c <= '9') {
      if (numbers.empty() || apart) numbers.emplace_back();
      numbers.back() += c;
      apart = false;
    } else {
      return {};
    }
  }
  if (numbers.size() < 2) return {};
  return numbers;
}

void Warn(Warnings& warnings, int line, std::string text) {
  warnings.push_back(Warning{std::string(kExclusionFileName), line, std::move(text)});
}

// The areas after the empty field that ended the list, which are published.
void WarnAboutAreasAfterTheEnd(SpottedFields& fields, bool noAreaYet, Warnings& warnings) {
  const FieldSpot end = fields.spot();
  int line = 0;
  const std::vector<std::string> rest = fields.ReadRest(kExclusionCount, false, noAreaYet, line);
  if (rest.empty()) return;
  Warn(warnings, end.line,
       std::string(EmptyFieldName(end)) + ", so the list of left-out areas ends here and " +
           Listed("area", "areas", rest) + " " + std::string(WhereAfter(end)) +
           (rest.size() == 1 ? " is" : " are") + " published");
}

// The areas after the 25th, up to an empty field, which are published.
void WarnAboutAreasAfterTheLast(SpottedFields& fields, Warnings& warnings) {
  int line = 0;
  const std::vector<std::string> rest = fields.ReadRest(kExclusionCount, true, false, line);
  if (rest.empty()) return;
  Warn(warnings, line,
       "more than 25 areas, so the list ends at 25 and " + Listed("area", "areas", rest) +
           " from here on " + (rest.size() == 1 ? "is" : "are") + " published");
}

// The first field of the file; an empty file's failure says how a list of no area is kept.
std::string_view ReadFirstField(SpottedFields& fields, const FieldReader& file) {
  try {
    return fields.Read();
  } catch (const RunFailure& failure) {
    if (!failure.cause().ends_with(kEmptyFileReason)) throw;
    throw RunFailure(
        failure.channel(), file.name(),
        std::string(kEmptyFileReason) + "; to leave no area out, keep a '*' comment line in it",
        FileAction::Read);
  }
}

}  // namespace

std::string_view TypedArea(std::string_view entry) {
  entry.remove_prefix(kAreaLead.size());
  entry.remove_suffix(1);
  return entry;
}

ExclusionTable ReadExclusionList(ChannelTable& channels, ProgressScreen& screen,
                                 ArmedExit& armedExit, Warnings& warnings, ExclusionLines& lines) {
  ExclusionTable table;
  lines = {};
  ArmExit(armedExit, FailureExit::ExcNotFound);
  FieldReader& file = channels.OpenForInput(kInputChannel, kExclusionFileName);
  file.AcceptEditorLineEnds();
  SpottedFields fields(file, true);
  const size_t firstWarning = warnings.size();
  int stored = 0;
  for (bool first = true;; first = false) {
    const std::string_view field = first ? ReadFirstField(fields, file) : fields.Read();
    if (field.empty()) {
      WarnAboutAreasAfterTheEnd(fields, stored == 0, warnings);
      break;
    }
    if (stored > 0 || field.front() != '*') {
      if (const std::vector<std::string> numbers = NumbersApart(field); !numbers.empty()) {
        Warn(warnings, fields.spot().line,
             "area '" + std::string(field) + "' holds a blank between numbers, so it is one area " +
                 "of that name and " + Listed("area", "areas", numbers) + " are published");
      }
      lines[static_cast<size_t>(stored)] = fields.spot().line;
      std::string& entry = table[static_cast<size_t>(stored++)];
      entry = kAreaLead;
      entry += field;
      entry += ')';
      if (ShowsLabelAfter(stored)) screen.ShowPhaseLabel(ScreenPhase::ExclusionPhase);
      if (stored == kExclusionCount) {
        WarnAboutAreasAfterTheLast(fields, warnings);
        break;
      }
    }
    if (file.AtEnd()) break;
  }
  WarnIfUtf16(file, kExclusionFileName, firstWarning, warnings);
  screen.MarkPhaseDone(ScreenPhase::ExclusionPhase);
  channels.CloseAll();
  screen.ResetSpinner(ScreenPhase::ExclusionPhase);
  return table;
}

}  // namespace kestra
