// The words of the warnings about the logs.
#include "run/log_warnings.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/file_names.h"

namespace kestra {

namespace {

// Told of an area typed with the word "Area" in front, which kestra puts there itself.
constexpr std::string_view kAreaWordAdded = " (kestra adds the word 'Area' itself)";

// True when typed starts with the four letters in any letter case, whatever follows: "AREA 9" and
// "areas" both count, "are" is too short.
bool BeginsWithAreaWord(std::string_view typed) {
  constexpr std::string_view kWord = "area";
  if (typed.size() < kWord.size()) return false;
  for (size_t i = 0; i < kWord.size(); ++i) {
    // Setting bit 0x20 lowers a capital and keeps a small letter, so 'A' (0x41) and 'a' (0x61)
    // both match 'a' and no other byte does.
    if ((typed[i] | 0x20) != kWord[i]) return false;
  }
  return true;
}

}  // namespace

void WarnAboutLineEnds(const ScanNotes& notes, Warnings& warnings) {
  for (const std::string& log : notes.unixLineEndLogs) {
    warnings.push_back(Warning{log, 0,
                               "has Unix line ends and no CR, so no line of it is read: keep the "
                               "log as the BBS writes it"});
  }
}

void WarnAboutAreasNamedOtherwise(const ExclusionTable& table, const ExclusionLines& lines,
                                  const ScanNotes& notes, Warnings& warnings) {
  for (size_t entry = 0; entry < table.size(); ++entry) {
    // One index serves table, lines and notes.named, so the three must stay parallel. An entry the
    // logs name exactly needs no warning.
    if (table[entry].empty() || notes.named[entry]) continue;
    const std::optional<std::string_view> named = notes.areas.NamedOtherwise(table[entry]);
    if (!named) continue;
    const std::string_view typed = TypedArea(table[entry]);
    // The hint is added only when the typed text itself begins with the word; otherwise an empty
    // string leaves the sentence unbroken.
    warnings.push_back(Warning{std::string(kExclusionFileName), lines[entry],
                               "area '" + std::string(typed) + "'" +
                                   std::string(BeginsWithAreaWord(typed) ? kAreaWordAdded : "") +
                                   " is never named in the logs, but '" +
                                   std::string(AreaWords(*named)) +
                                   "' is: its uploads are published"});
  }
}

}  // namespace kestra
