// The set of areas named in the logs, and the near miss between two spellings of an area.
#include "logs/named_areas.h"

#include <string>

namespace kestra {

namespace {

constexpr std::string_view kAreaWord = "area";

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// An area's words as compared: in lower case, without blanks, without the word "area" in
// front, without the leading zeros of the rest (one "0" is kept of an area that is all zeros).
std::string Spelling(std::string_view tag) {
  std::string spelt;
  for (const char c : AreaWords(tag)) {
    if (c != ' ' && c != '\t') spelt += Lower(c);
  }
  size_t from = 0;
  while (spelt.compare(from, kAreaWord.size(), kAreaWord) == 0) from += kAreaWord.size();
  while (from + 1 < spelt.size() && spelt[from] == '0') ++from;
  return spelt.substr(from);
}

}  // namespace

bool NamedAreas::Holds(std::string_view tag) const {
  for (size_t i = 0; i < count_; ++i) {
    if ((*this)[i] == tag) return true;
  }
  return false;
}

std::optional<std::string_view> NamedAreas::NamedOtherwise(std::string_view entry) const {
  for (size_t i = 0; i < count_; ++i) {
    if (SameAreaButForSpelling(entry, (*this)[i])) return (*this)[i];
  }
  return std::nullopt;
}

std::string_view AreaWords(std::string_view tag) {
  if (tag.starts_with('(')) tag.remove_prefix(1);
  if (tag.ends_with(')')) tag.remove_suffix(1);
  return tag;
}

bool SameAreaButForSpelling(std::string_view a, std::string_view b) {
  if (a == b) return false;
  const std::string spelt = Spelling(a);
  return !spelt.empty() && spelt == Spelling(b);
}

}  // namespace kestra
