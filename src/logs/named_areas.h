// The areas the logs' upload lines name: a bounded set of AreaTags, noted as the scan meets
// upload lines, and the spelling rule by which an area of KESTRA.EXC is told apart from one the
// logs name a little differently ("(Area 09)" against "(Area 9)").
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/byte_words.h"

namespace kestra {

class NamedAreas {
 public:
  // The most areas held: tags beyond them are not noted.
  static constexpr size_t kCapacity = 256;
  // The longest tag held: an AreaTag begins in the last 26 characters of its line.
  static constexpr size_t kLongestTag = 26;

  // Adds tag once; a tag longer than kLongestTag, or one more once kCapacity are held, is
  // not kept. The usual tag, "(Area 12)", is told by its number, the others by a hash.
  [[gnu::always_inline]] void Note(std::string_view tag) {
    const int number = UsualAreaNumber(tag);
    if (number >= 0) {
      if (usualSeen_[static_cast<size_t>(number)]) return;
      usualSeen_[static_cast<size_t>(number)] = true;
    }
    NoteByHash(tag);
  }

  bool Holds(std::string_view tag) const;
  size_t size() const { return count_; }
  std::string_view operator[](size_t index) const {
    return std::string_view(tags_[index].text.data(), tags_[index].size);
  }

  // The first area held that is not entry but is spelt as entry would be but for letter case,
  // blanks, the word "Area" before it and leading zeros (SameAreaButForSpelling); or nothing.
  std::optional<std::string_view> NamedOtherwise(std::string_view entry) const;

 private:
  struct Tag {
    uint8_t size = 0;
    std::array<char, kLongestTag> text{};
  };
  static constexpr size_t kSlots = 2 * kCapacity;
  static constexpr size_t kSlotMask = kSlots - 1;
  static constexpr int kSlotShift = 64 - std::countr_zero(kSlots);

  // The top bits of a product depend on every bit of its factors; the tags of one board differ
  // mostly in their last bytes.
  static size_t Slot(uint64_t head, uint64_t tail, size_t size) {
    const uint64_t mixed = ((head ^ size) * 0x9E3779B97F4A7C15 + tail) * 0xC2B2AE3D27D4EB4F;
    return static_cast<size_t>(mixed >> kSlotShift);
  }
  // The areas "(Area 0)" to "(Area 999)": the number, or -1 for any other tag (one with a
  // leading zero among them).
  static constexpr size_t kUsualAreas = 1000;
  [[gnu::always_inline]] static int UsualAreaNumber(std::string_view tag) {
    const size_t size = tag.size();
    if (size < 8 || size > 10 || tag[size - 1] != ')' || tag.compare(0, 6, "(Area ") != 0) {
      return -1;
    }
    if (tag[6] == '0' && size > 8) return -1;
    int number = 0;
    for (size_t at = 6; at + 1 < size; ++at) {
      const unsigned digit = static_cast<unsigned char>(tag[at]) - unsigned{'0'};
      if (digit > 9) return -1;
      number = number * 10 + static_cast<int>(digit);
    }
    return number;
  }
  // Adds tag once, found by its hash.
  void NoteByHash(std::string_view tag);
  // Holds tag, not held yet, in slot (free) when there is room.
  void Add(std::string_view tag, size_t slot);

  std::array<bool, kUsualAreas> usualSeen_{};  // noted, or dropped with the set full
  std::array<Tag, kCapacity> tags_{};
  std::array<uint16_t, kSlots> slots_{};  // 1 + index into tags_, or 0 for a free slot
  size_t count_ = 0;
};

// The words of an area as the sysop reads them: the text inside an AreaTag's brackets
// ("(Area 9)" gives "Area 9"; a tag without its ")" loses only its "(").
std::string_view AreaWords(std::string_view tag);

// True when the AreaTags a and b differ, yet name the same area but for letter case, blanks,
// the word "Area" in front (once or more) and the leading zeros of what follows: "(Area 09)",
// "(Area Area 9)" and "(Area area9)" against "(Area 9)".
bool SameAreaButForSpelling(std::string_view a, std::string_view b);

}  // namespace kestra
