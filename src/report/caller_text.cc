// Writing a caller's text into a report line.
#include "report/caller_text.h"

#include <cstdint>
#include <cstring>

#include "base/byte_words.h"

namespace kestra {

namespace {

constexpr std::string_view kCallerAt = "(at)";
constexpr char kCallerControl = '?';

bool NeedsRewrite(unsigned char byte) { return byte == '@' || byte < 32 || byte == 127; }

// Whether any byte of word (of Word's size) is one that needs rewriting.
// Inlined: called once per word of every caller's text, it costs more as a call than it does.
template <typename Word>
[[gnu::always_inline]] inline bool HoldsRewrite(Word word) {
  return (BytesBelow(word, 32) | ByteMatches(word, '@') | ByteMatches(word, '\x7f')) != 0;
}

template <typename Word>
void Store(char* to, Word word) {
  std::memcpy(to, &word, sizeof word);
}

char* CopyBytes(const char* from, const char* end, char* out) {
  for (; from < end; ++from) {
    const auto byte = static_cast<unsigned char>(*from);
    if (!NeedsRewrite(byte)) {
      *out++ = static_cast<char>(byte);
    } else if (byte == '@') {
      std::memcpy(out, kCallerAt.data(), kCallerAt.size());
      out += kCallerAt.size();
    } else {
      *out++ = kCallerControl;
    }
  }
  return out;
}

// The last bytes of a text of at least sizeof(Word) bytes, from at to its end (fewer than
// sizeof(Word)): when the text's last word needs no rewriting it is written over the bytes
// already written for its first part, which came out of the same bytes unchanged.
template <typename Word>
char* CopyTail(std::string_view text, size_t at, char* out) {
  const size_t left = text.size() - at;
  const Word last = WordAt<Word>(text.data() + text.size() - sizeof(Word));
  if (HoldsRewrite(last)) return CopyBytes(text.data() + at, text.data() + text.size(), out);
  Store(out + left - sizeof(Word), last);
  return out + left;
}

}  // namespace

char* CopyCallerText(std::string_view text, char* out) {
  const size_t size = text.size();
  if (size < sizeof(uint64_t)) {
    if (size < sizeof(uint32_t)) return CopyBytes(text.data(), text.data() + size, out);
    const uint32_t first = WordAt<uint32_t>(text.data());
    if (HoldsRewrite(first)) return CopyBytes(text.data(), text.data() + size, out);
    Store(out, first);
    return CopyTail<uint32_t>(text, sizeof(uint32_t), out + sizeof(uint32_t));
  }
  size_t at = 0;
  for (; size - at >= sizeof(uint64_t); at += sizeof(uint64_t)) {
    const uint64_t word = WordAt<uint64_t>(text.data() + at);
    if (HoldsRewrite(word)) {
      out = CopyBytes(text.data() + at, text.data() + at + sizeof word, out);
    } else {
      Store(out, word);
      out += sizeof word;
    }
  }
  return at == size ? out : CopyTail<uint64_t>(text, at, out);
}

}  // namespace kestra
