// Text typed today (UTF-8) turned into the code page 437 bytes a PC screen shows.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// Converts UTF-8 text to code page 437 bytes; a character the code page lacks, or a byte that
// is not valid UTF-8, becomes "?".
std::string Cp437FromUtf8(std::string_view text);

}  // namespace kestra
