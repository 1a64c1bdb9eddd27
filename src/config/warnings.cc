// Finding where the fields of the sysop's files stood, and the words of the warnings.
#include "config/warnings.h"

#include "base/run_failure.h"
#include "textio/field_reader.h"

namespace kestra {

SpottedFields::SpottedFields(FieldReader& file, bool firstStartsLine)
    : file_(file), nextStartsLine_(firstStartsLine) {}

std::string_view SpottedFields::Read() {
  spot_.line = file_.LineNumber();
  spot_.startsLine = nextStartsLine_;
  const std::string_view field = file_.ReadField();
  spot_.endsLine = file_.LineNumber() > spot_.line;
  nextStartsLine_ = spot_.endsLine;
  return field;
}

// The limit counts kept fields only, and comments are skipped only until one is kept. firstLine is
// written just when a field is kept. Each Read replaces the spot, so a caller that needs the
// earlier one must copy it first.
std::vector<std::string> SpottedFields::ReadRest(size_t limit, bool untilEmpty, bool skipComments,
                                                 int& firstLine) {
  std::vector<std::string> fields;
  try {
    while (fields.size() < limit && !file_.AtEnd()) {
      const std::string_view field = Read();
      if (field.empty()) {
        if (untilEmpty) break;
        continue;
      }
      if (skipComments && fields.empty() && field.front() == '*') continue;
      if (fields.empty()) firstLine = spot_.line;
      fields.emplace_back(field);
    }
  } catch (const RunFailure&) {
    // Nothing but blanks up to the end: nothing more to tell.
  }
  return fields;
}

void WarnIfUtf16(const FieldReader& file, std::string_view name, size_t from, Warnings& warnings) {
  if (!file.IsUtf16()) return;
  // Goes ahead of this file's other warnings but after those of files read earlier; from must not
  // exceed the size of the list.
  warnings.insert(warnings.begin() + static_cast<ptrdiff_t>(from),
                  Warning{std::string(name), 1,
                          "the file is UTF-16, so it is not read as written and must be saved as "
                          "plain text",
                          true});
}

std::string_view EmptyFieldName(const FieldSpot& spot) {
  if (spot.startsLine) return spot.endsLine ? "empty line" : "comma at the start of the line";
  return spot.endsLine ? "comma at the end of the line" : "two commas in a row";
}

std::string_view WhereAfter(const FieldSpot& spot) {
  return spot.endsLine ? "below it" : "after it";
}

std::string Listed(std::string_view one, std::string_view many,
                   const std::vector<std::string>& items) {
  // A long list names its first few and counts the rest.
  constexpr size_t kNamed = 5;
  // Six items are all named, so the text never ends in "1 more"; seven give five names and "2
  // more".
  const size_t named = items.size() > kNamed + 1 ? kNamed : items.size();
  std::string text(items.size() == 1 ? one : many);
  if (!text.empty()) text += ' ';
  for (size_t i = 0; i < named; ++i) {
    // Compares with the full count, so a shortened list keeps its commas and leaves the "and" to
    // the closing count.
    if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
    text += items[i];
  }
  if (named < items.size()) text += " and " + std::to_string(items.size() - named) + " more";
  return text;
}

}  // namespace kestra
