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
  // not kept. A tag of 8 to 16 bytes, as the usual "(Area 12)" is, is told by its first and last
  // 8 bytes, which hold all of it, without a look at the held text.
  [[gnu::always_inline]] void Note(std::string_view tag) {
    const size_t size = tag.size();
    if (count_ == kCapacity) return;
    if (size < 8 || size > 16) [[unlikely]] {
      NoteOtherTag(tag);
      return;
    }
    const uint64_t head = WordAt<uint64_t>(tag.data());
    const uint64_t tail = WordAt<uint64_t>(tag.data() + size - 8);
    for (size_t slot = Slot(head, tail, size);; slot = (slot + 1) & kSlotMask) {
      const Key& key = keys_[slot];
      if (key.tag == 0) {
        Add(tag, slot, head, tail);
        return;
      }
      if (key.head == head && key.tail == tail && key.size == size) return;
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
  // A slot of the hash table: the tag's first and last 8 bytes (for a tag of another size, a hash
  // of its bytes and 0), its size, and 1 + its index in tags_, or 0 for a free slot.
  struct Key {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint16_t tag = 0;
    uint8_t size = 0;
  };
  static constexpr size_t kSlots = 2 * kCapacity;
  static constexpr size_t kSlotMask = kSlots - 1;
  static constexpr int kSlotShift = 64 - std::countr_zero(kSlots);

  // The tags of one board differ mostly in a byte or two near their end, high in the words, and a
  // product's top bits take only so much of its factors' high bits: its high half is folded onto
  // its low half before the second product, whose top bits pick the slot.
  static size_t Slot(uint64_t head, uint64_t tail, size_t size) {
    uint64_t mixed = ((head ^ size) * 0x9E3779B97F4A7C15) ^ tail;
    mixed ^= mixed >> 32;
    mixed *= 0xC2B2AE3D27D4EB4F;
    return static_cast<size_t>(mixed >> kSlotShift);
  }
  // Note for a tag shorter than 8 bytes or longer than 16, found by a hash of its bytes and its
  // held text.
  void NoteOtherTag(std::string_view tag);
  // Holds tag, not held yet, with its key in slot (free); there is room.
  void Add(std::string_view tag, size_t slot, uint64_t head, uint64_t tail);

  std::array<Tag, kCapacity> tags_{};
  std::array<Key, kSlots> keys_{};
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
