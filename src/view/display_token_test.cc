/*
 * Checks how ParseDisplayCodes cuts bytes into text and codes, without any drawing. Describe
 * writes a token list as one line, so each table case is an input beside its expected description,
 * and a mismatch prints both in readable form. A separate test compares pointers, because the
 * descriptions cannot tell a view into the input from a copy.
 */
#include "view/display_token.h"

#include <gtest/gtest.h>

#include <string>

namespace kestra {
namespace {

// One token as a short text: text<...>, colour<BF> (background, foreground digits), cls,
// pause, nostop, bbs.
std::string Describe(const std::vector<DisplayToken>& tokens) {
  // Indexed by colour values, which the parser takes from single hex digits and so keeps within 0
  // to 15. Lower-case input is therefore described in upper case.
  constexpr std::string_view kDigits = "0123456789ABCDEF";
  std::string text;
  for (const DisplayToken& token : tokens) {
    if (!text.empty()) text += " ";
    switch (token.kind) {
      case DisplayTokenKind::Text:
        text += "text<" + std::string(token.text) + ">";
        break;
      case DisplayTokenKind::Colour:
        // Prints the background first, matching the order in the code itself, so "@1F@" reads
        // colour<1F>.
        text += std::string("colour<") + kDigits[token.colour.background] +
                kDigits[token.colour.foreground] + ">";
        break;
      case DisplayTokenKind::ClearScreen:
        text += "cls";
        break;
      case DisplayTokenKind::Pause:
        text += "pause";
        break;
      case DisplayTokenKind::NoStop:
        text += "nostop";
        break;
      case DisplayTokenKind::BoardName:
        text += "bbs";
        break;
    }
  }
  return text;
}

// The near misses matter as much as the codes: wrong digit counts, lower-case names and codes
// broken by a line end must all come back as text. They must also stay in one run, so
// "@cls@@Pause@" is a single text token even though it holds four "@" signs.
TEST(ParseDisplayCodes, CutsTextAndCodes) {
  static const struct {
    const char* name;
    std::string input;
    std::string tokens;
  } cases[] = {
      {"empty file", "", ""},
      {"plain text", "HELLO", "text<HELLO>"},
      {"colour code", "@0C@", "colour<0C>"},
      {"background first", "@1F@X", "colour<1F> text<X>"},
      {"lower-case hex", "@1f@", "colour<1F>"},
      {"mixed-case hex", "@aB@", "colour<AB>"},
      {"every hex digit", "@09@@AF@@af@", "colour<09> colour<AF> colour<AF>"},
      {"text around a code", "A@0E@B", "text<A> colour<0E> text<B>"},
      {"non-hex digit", "@0G@", "text<@0G@>"},
      {"one digit", "@0@", "text<@0@>"},
      {"three digits", "@123@", "text<@123@>"},
      {"unterminated colour at end", "X@0C", "text<X@0C>"},
      {"unterminated colour then text", "@0CX", "text<@0CX>"},
      {"at sign alone", "@", "text<@>"},
      {"at sign in text", "ME@HOME", "text<ME@HOME>"},
      {"doubled at before a code", "@@0C@", "text<@> colour<0C>"},
      {"code after an unknown word", "@FOO@0C@", "text<@FOO> colour<0C>"},
      {"unknown word shown as it stands", "@FOO@", "text<@FOO@>"},
      {"colour split at a line end", "@0\r\nC@", "text<@0\r\nC@>"},
      {"colour split after its digits", "@0C\r\n@", "text<@0C\r\n@>"},
      {"name split at a line end", "@CL\r\nS@", "text<@CL\r\nS@>"},
      {"code ending a line", "AB@0A@\r\nCD", "text<AB> colour<0A> text<\r\nCD>"},
      {"clear screen", "@CLS@", "cls"},
      {"pause", "@PAUSE@", "pause"},
      {"no stop", "@NOSTOP@", "nostop"},
      {"board name", "to: @BBS@!", "text<to: > bbs text<!>"},
      {"names are upper case", "@cls@@Pause@", "text<@cls@@Pause@>"},
      {"unterminated name", "@PAUSE", "text<@PAUSE>"},
      {"report's first line", "@CLS@ @NOSTOP@", "cls text< > nostop"},
      {"caller's at sign mended", "NODE(at)FIDO", "text<NODE(at)FIDO>"},
  };
  // EXPECT lets the remaining cases run after a failure, and the case name tells which one it was.
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(ParseDisplayCodes(c.input)), c.tokens) << c.name;
  }
}

// For "AB@0C@CD" the second text begins at offset 6: two bytes of text plus four of colour code.
// The input is a named string because the tokens point into it for the whole test.
TEST(ParseDisplayCodes, TextTokensPointIntoTheInput) {
  const std::string input = "AB@0C@CD";
  const auto tokens = ParseDisplayCodes(input);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(tokens[0].text.data(), input.data());
  EXPECT_EQ(tokens[2].text.data(), input.data() + 6);
}

}  // namespace
}  // namespace kestra
