// The warnings about KESTRA.DAT and KESTRA.EXC: what the readers find in a file that very
// probably does not say what the sysop meant. The file is read the same way all the same; a
// warning only tells what that reading does to the report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestra {

class FieldReader;

struct Warning {
  std::string file;  // kConfigurationFileName, kExclusionFileName or a log's name
  int line = 0;      // 0 for a warning about the whole file
  // What was found and what it means for the report, for example "empty line, so the list of
  // left-out areas ends here and areas 9 and 14 below it are published"; of a whole file, a
  // sentence that goes on from its name ("has Unix line ends and ...").
  std::string text;
  // The warning that the whole file is UTF-16 text, which explains any later failure too.
  bool fileIsUtf16 = false;

  bool operator==(const Warning&) const = default;
};

using Warnings = std::vector<Warning>;

// Where a field stood in its file.
struct FieldSpot {
  int line = 1;            // the line it began on
  bool startsLine = true;  // nothing but blanks before it on its line
  bool endsLine = false;   // a line end ended it
};

// The fields of a file read with editor line ends, each with its spot.
class SpottedFields {
 public:
  // The first field read starts a line when firstStartsLine is true.
  SpottedFields(FieldReader& file, bool firstStartsLine);

  // Reads the next field (FieldReader::ReadField, with its failures).
  std::string_view Read();
  // The spot of the field read last.
  const FieldSpot& spot() const { return spot_; }

  // Reads on to the end of the file for what a reader left unread, and returns the fields that
  // are not empty: up to limit of them, up to the first empty field when untilEmpty is set,
  // and, when skipComments is set, none beginning with "*" before the first one returned.
  // firstLine is set to the line of the first one returned. A field that cannot be read ends
  // the reading, as the end of the file does.
  std::vector<std::string> ReadRest(size_t limit, bool untilEmpty, bool skipComments,
                                    int& firstLine);

 private:
  FieldReader& file_;
  FieldSpot spot_;
  bool nextStartsLine_;
};

// Puts the warning that file is UTF-16 text at from, before the warnings its reading gave, when
// it is so.
void WarnIfUtf16(const FieldReader& file, std::string_view name, size_t from, Warnings& warnings);

// What an empty field is in the sysop's words: "empty line", "comma at the end of the line",
// "two commas in a row" or "comma at the start of the line".
std::string_view EmptyFieldName(const FieldSpot& spot);

// "below it" for an empty field that ended its line, else "after it".
std::string_view WhereAfter(const FieldSpot& spot);

// The items named in a sentence: "area 9", "areas 9 and 14", "areas 9, 14 and 20" for the
// nouns "area" and "areas"; the noun is left out when empty. Of more than six items the first
// five are named and the rest counted: "areas 1, 2, 3, 4, 5 and 9 more".
std::string Listed(std::string_view one, std::string_view many,
                   const std::vector<std::string>& items);

}  // namespace kestra
