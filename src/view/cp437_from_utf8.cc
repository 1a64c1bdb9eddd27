// UTF-8 text to code page 437 bytes.
#include "view/cp437_from_utf8.h"

#include "base/cp437.h"

namespace kestra {
namespace {

// Decodes one UTF-8 character at the front of text and removes it; an invalid or truncated
// sequence gives U+FFFD and removes one byte.
char32_t TakeUtf8(std::string_view& text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    length = 1;
    code = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    code = lead & 0x07;
  }
  if (length == 0 || text.size() < static_cast<std::size_t>(length)) {
    text.remove_prefix(1);
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) {
      text.remove_prefix(1);
      return 0xFFFD;
    }
    code = (code << 6) | (next & 0x3F);
  }
  text.remove_prefix(length);
  return code;
}

}  // namespace

std::string Cp437FromUtf8(std::string_view text) {
  std::string bytes;
  while (!text.empty()) {
    const char32_t code = TakeUtf8(text);
    char byte = '?';
    // Printable ASCII maps to itself; anything else is looked up among the other glyphs.
    if (code >= 0x20 && code < 0x7F) {
      byte = static_cast<char>(code);
    } else {
      for (int i = 1; i < 0x100; ++i) {
        if (Cp437ToUnicode(static_cast<unsigned char>(i)) == code) {
          byte = static_cast<char>(i);
          break;
        }
      }
    }
    bytes += byte;
  }
  return bytes;
}

}  // namespace kestra
