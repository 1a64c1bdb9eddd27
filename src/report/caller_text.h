// A caller's text as the report shows it: each "@" as "(at)", so no caller can form an @-code,
// and each control byte (0 to 31, 127) as "?", so none reaches a caller's terminal; bytes 128 to
// 255 are the PC characters callers see, and stay.
#pragma once

#include <cstddef>
#include <string_view>

namespace kestra {

// The most bytes CopyCallerText writes for a text of size bytes.
constexpr size_t CallerTextRoom(size_t size) { return 4 * size; }

// Writes text as the report shows it from out on; answers the end of what it wrote. Runs of
// bytes that need no rewriting are copied eight or four at a time.
char* CopyCallerText(std::string_view text, char* out);

}  // namespace kestra
