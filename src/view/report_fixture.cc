// The sample report, built piece by piece in the report's layout.
#include "view/report_fixture.h"

#include <string_view>

namespace kestra {
namespace {

// Box-drawing glyphs of code page 437. Each is a single byte and so fills one cell, where a UTF-8
// glyph would spread over several.
constexpr char kSingleVertical = '\xB3';
constexpr char kVerticalSingleLeftDouble = '\xB5';
constexpr char kDownSingleLeftDouble = '\xB8';
constexpr char kUpSingleLeftDouble = '\xBE';
constexpr char kSingleHorizontal = '\xC4';
constexpr char kVerticalSingleRightDouble = '\xC6';
constexpr char kDoubleHorizontal = '\xCD';
constexpr char kUpSingleRightDouble = '\xD4';
constexpr char kDownSingleRightDouble = '\xD5';

// The length matters: 1 frame glyph, 25 characters of title, 18 of version, these 34 and the
// closing glyph make the 79 columns of the frame.
constexpr std::string_view kCredit = "   Thanks to everyone who uploads ";
constexpr std::string_view kTagline = " Keep those uploads coming! ";

std::string Line(std::string_view text) { return std::string(text) + "\r\n"; }

// Colour codes take up no cells. The longest upload, TERMINAL.ZIP, comes to 89 cells, so it fills
// one row and leaves 9 cells on the next.
std::string UploadLine(std::string_view fileName, std::string_view fullName,
                       std::string_view firstName) {
  return Line("@0A@ " + std::string(fileName) + "@0E@ was uploaded by @0A@" +
              std::string(fullName) + "@0E@.....thanks@0A@ " + std::string(firstName) + "@0E@.");
}

}  // namespace

std::string SampleReport() {
  // Centres the tagline between frame glyphs: 75 is the 79 columns less four glyphs. With 28
  // characters of tagline, 47 remain, so n is 23 and m takes the odd one, 24.
  const std::size_t n = (75 - kTagline.size()) / 2;
  const std::size_t m = 75 - kTagline.size() - n;
  // Frame rows stop at 79 columns because an 80th cell would wrap at once and the line end would
  // then add an empty row. A glyph right after a literal goes through std::string(1, ...), as
  // adding a char to a literal would only move the pointer.
  return Line("@CLS@ @NOSTOP@") +                                             // H1
         Line("@0C@" + std::string(79, kDoubleHorizontal)) +                  // H2
         Line("@0B@ These files were uploaded on 12-23-26 to: @0F@ @BBS@") +  // H3
         Line("@0C@" + std::string(79, kSingleHorizontal) + "@0A@") +         // H4
         UploadLine("GAME.ZIP", "JOHN SMITH", "JOHN") +
         UploadLine("NODE(at)FIDO.LST", "REN\x90 DUBOIS", "REN\x90") +
         UploadLine("TERMINAL.ZIP", "ALEXANDRA KONSTANTINOPOULOU-WHITFIELD", "ALEXANDRA") +
         Line("@0C@" + std::string(79, kSingleHorizontal)) +                              // F1
         Line(" @0B@A total of@0F@ 3 @0B@files have been uploaded today as of 9:41pm") +  // F2
         Line("@0C@" + std::string(1, kDownSingleRightDouble) + std::string(77, kDoubleHorizontal) +
              kDownSingleLeftDouble) +  // F3
         Line("@0C@" + std::string(1, kSingleVertical) +
              "@1F@  BBS DAILY UPLOAD REPORT@1A@    [KESTRA v2.00]@1F@" + std::string(kCredit) +
              "@0C@" + kSingleVertical) +  // F4
         Line("@0C@" + std::string(1, kUpSingleRightDouble) + std::string(n, kDoubleHorizontal) +
              kVerticalSingleLeftDouble + "@0F@" + std::string(kTagline) + "@0C@" +
              kVerticalSingleRightDouble + std::string(m, kDoubleHorizontal) +
              kUpSingleLeftDouble) +  // F5
         Line(" ") +                  // F6
         Line("@PAUSE@");             // F7
}

}  // namespace kestra
