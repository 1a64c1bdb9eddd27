// Finding the bytes that end or alter a line: NUL, LF, CR and Ctrl-Z.
#pragma once

namespace kestra {

// The first byte in [p, end) that is 0, 10, 13 or 26, or end when there is none. Reads only
// inside [p, end).
const char* FindLineByte(const char* p, const char* end);

}  // namespace kestra
