// Comparing eight bytes at once: a word of a text's bytes, and the bytes of it that equal a byte
// or lie below one, each marked by its high bit. For the short searches of the line tests and
// the caller's text, where a call to memchr costs more than the search.
#pragma once

#include <cstdint>
#include <cstring>

namespace kestra {

// The sizeof(Word) bytes at p as a word.
template <typename Word = uint64_t>
inline Word WordAt(const char* p) {
  Word bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  return bytes;
}

template <typename Word>
inline constexpr Word kByteOnes = static_cast<Word>(0x0101010101010101);
template <typename Word>
inline constexpr Word kByteLow7 = static_cast<Word>(0x7F7F7F7F7F7F7F7F);
template <typename Word>
inline constexpr Word kByteHigh = static_cast<Word>(0x8080808080808080);

// The high bit of each byte of word that equals wanted, no other bit.
template <typename Word>
inline Word ByteMatches(Word word, char wanted) {
  const Word x = word ^ static_cast<Word>(kByteOnes<Word> * static_cast<unsigned char>(wanted));
  return static_cast<Word>(~(((x & kByteLow7<Word>)+kByteLow7<Word>) | x | kByteLow7<Word>));
}

// The high bit of each byte of word below limit (1 to 128), no other bit.
template <typename Word>
inline Word BytesBelow(Word word, unsigned char limit) {
  const Word raised = static_cast<Word>((word & kByteLow7<Word>)+kByteOnes<Word> * (0x80 - limit));
  return static_cast<Word>(~(raised | word) & kByteHigh<Word>);
}

}  // namespace kestra
