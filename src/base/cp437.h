// Code page 437 glyphs: the Unicode character each console byte is shown as.
#pragma once

#include <string>

namespace kestra {

// The Unicode character that shows byte as on a code page 437 display. Byte 0 and byte 255
// (both blank on that display) are shown as a space.
char32_t Cp437ToUnicode(unsigned char byte);

// Appends the UTF-8 encoding of glyph to text.
void AppendUtf8(std::string& text, char32_t glyph);

}  // namespace kestra
