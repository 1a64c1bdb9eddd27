// Finding the next byte that ends or alters a line: NUL, LF, CR or Ctrl-Z.
#pragma once

namespace kestra {

// The first byte in [p, end) that is 0, 10, 13 or 26, or end when there is none.
const char* FindLineByte(const char* p, const char* end);

}  // namespace kestra
