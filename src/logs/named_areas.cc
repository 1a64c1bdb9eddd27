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

void NamedAreas::NoteOtherTag(std::string_view tag) {
  if (tag.size() > kLongestTag) return;
  uint64_t head = 0xCBF29CE484222325;  // FNV-1a
  for (const char c : tag) head = (head ^ static_cast<unsigned char>(c)) * 0x100000001B3;
  for (size_t slot = Slot(head, 0, tag.size());; slot = (slot + 1) & kSlotMask) {
    const Key& key = keys_[slot];
    if (key.tag == 0) {
      Add(tag, slot, head, 0);
      return;
    }
    if (key.size == tag.size() && (*this)[key.tag - 1] == tag) return;
  }
}

void NamedAreas::Add(std::string_view tag, size_t slot, uint64_t head, uint64_t tail) {
  Tag& added = tags_[count_++];
  added.size = static_cast<uint8_t>(tag.size());
  tag.copy(added.text.data(), tag.size());
  keys_[slot] = Key{head, tail, static_cast<uint16_t>(count_), static_cast<uint8_t>(tag.size())};
}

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
