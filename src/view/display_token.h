// The @-codes of a Wildcat! display file: cutting the file's bytes into text and codes.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "base/text_colour.h"

namespace kestra {

enum class DisplayTokenKind {
  Text,         // bytes shown as they are (line ends included)
  Colour,       // "@" + background hex digit + foreground hex digit + "@"
  ClearScreen,  // "@CLS@"
  Pause,        // "@PAUSE@"
  NoStop,       // "@NOSTOP@"
  BoardName,    // "@BBS@"
};

struct DisplayToken {
  DisplayTokenKind kind = DisplayTokenKind::Text;
  std::string_view text;  // for Text: the bytes, a view into the parsed input
  TextColour colour;      // for Colour
};

// The longest code, "@NOSTOP@".
inline constexpr std::size_t kLongestDisplayCode = 8;

// True if text (which starts with "@") is the start of a code but not a whole one: "@", "@0",
// "@0A", "@PAU" and so on.
bool IsDisplayCodeStart(std::string_view text);

// Cuts a display file into tokens, in order. A code is recognised wherever an "@" starts one;
// hex digits may be upper or lower case, code names are upper case. Any other "@" is text, so
// an unknown "@WORD@" or an unterminated code is shown as it stands. Codes never span a line
// end. Text tokens are the longest runs between codes and point into file.
std::vector<DisplayToken> ParseDisplayCodes(std::string_view file);

}  // namespace kestra
