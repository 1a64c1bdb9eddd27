// The areas the logs' upload lines name: a bounded set of AreaTags, noted as the scan meets
// upload lines, and the spelling rule by which an area of KESTRA.EXC is told apart from one the
// logs name a little differently ("(Area 09)" against "(Area 9)").
#pragma once

#include <array>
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
  // not kept.
  void Note(std::string_view tag) {
    if (tag.size() > kLongestTag) return;
    const uint32_t hash = HashOf(tag);
    for (size_t slot = hash & kSlotMask;; slot = (slot + 1) & kSlotMask) {
      const uint16_t held = slots_[slot];
      if (held == 0) {
        if (count_ == kCapacity) return;
        Tag& added = tags_[count_++];
        added.size = static_cast<uint8_t>(tag.size());
        tag.copy(added.text.data(), tag.size());
        slots_[slot] = static_cast<uint16_t>(count_);
        return;
      }
      const Tag& other = tags_[held - 1];
      if (other.size == tag.size() && std::string_view(other.text.data(), other.size) == tag) {
        return;
      }
    }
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

  // The usual tag, "(Area 12)", is hashed as two 8-byte words that overlap.
  static uint32_t HashOf(std::string_view tag) {
    uint64_t mixed = tag.size();
    if (tag.size() >= 8) {
      mixed ^= WordAt<uint64_t>(tag.data()) * 0x9E3779B97F4A7C15 ^
               WordAt<uint64_t>(tag.data() + tag.size() - 8) * 0xC2B2AE3D27D4EB4F;
    } else {
      for (const char c : tag) mixed = (mixed ^ static_cast<unsigned char>(c)) * 0x100000001B3;
    }
    return static_cast<uint32_t>(mixed >> 32) ^ static_cast<uint32_t>(mixed);
  }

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
