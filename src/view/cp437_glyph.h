// Code page 437, the PC's character set: the glyph each byte shows on screen, and the way back
// from text typed today (UTF-8) to those bytes.
#pragma once

#include <string>
#include <string_view>

namespace kestra {

// The Unicode character a PC screen shows for byte. Control bytes show their glyphs
// (1 is a smiling face, 27 a left arrow); byte 0 shows as a space.
char16_t Cp437Glyph(unsigned char byte);

// Appends the glyph of byte to out as UTF-8.
void AppendGlyphUtf8(std::string& out, unsigned char byte);

// Converts UTF-8 text to code page 437 bytes; a character the code page lacks, or a byte that
// is not valid UTF-8, becomes "?".
std::string Cp437FromUtf8(std::string_view text);

}  // namespace kestra
