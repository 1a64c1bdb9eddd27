// Finding the bytes that end or alter a line: NUL, LF, CR and Ctrl-Z.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kestra {

// Bytes that IndexLineEnds may read past `to`: the buffer must hold that many more.
inline constexpr size_t kLineBytePadding = 64;

// The first byte in [p, end) that is 0, 10, 13 or 26, or end when there is none.
const char* FindLineByte(const char* p, const char* end);

// Where IndexLineEnds stopped.
struct LineEndIndex {
  size_t count = 0;       // CR offsets written
  size_t plainUntil = 0;  // offset of the first irregular byte at or after from, or to
};

// Writes the offsets (from data) of the CRs in data[from, plainUntil) to out, in order, where
// plainUntil is the first byte that a plain line cannot hold: a NUL, an LF or a Ctrl-Z. The byte
// right after a CR (and the byte at from when data[from - 1] is a CR) is not looked at: it is
// the LF of a CR LF or the first byte of a line, which the reader tests itself. out needs room
// for to - from + 4 entries; data must be readable from from - 1 up to to + kLineBytePadding.
LineEndIndex IndexLineEnds(const char* data, size_t from, size_t to, uint32_t* out);

// The same without AVX2: what IndexLineEnds uses on processors that lack it.
LineEndIndex IndexLineEndsPortably(const char* data, size_t from, size_t to, uint32_t* out);

}  // namespace kestra
