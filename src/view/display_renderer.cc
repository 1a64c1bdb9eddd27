// Rendering a display file onto the screen grid.
#include "view/display_renderer.h"

#include "view/display_token.h"

namespace kestra {
namespace {

constexpr unsigned char kTab = '\t';
constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kEndOfFile = 0x1A;  // Ctrl-Z

// Writes text onto grid; returns false once a Ctrl-Z has ended the file. Text tokens are
// separated only by codes, so a CR LF pair always lies inside one token.
bool ShowText(std::string_view text, ScreenGrid& grid) {
  bool afterCarriageReturn = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool pairedLineFeed = byte == kLineFeed && afterCarriageReturn;
    afterCarriageReturn = byte == kCarriageReturn;
    if (pairedLineFeed) continue;
    switch (byte) {
      case kCarriageReturn:
      case kLineFeed:
        grid.EndLine();
        break;
      case kTab:
        grid.Tab();
        break;
      case kEndOfFile:
        return false;
      default:
        grid.Put(byte);
    }
  }
  return true;
}

}  // namespace

ScreenGrid RenderDisplayFile(std::string_view file, std::string_view boardName,
                             const DisplayEventHandler& onEvent) {
  ScreenGrid grid;
  for (const DisplayToken& token : ParseDisplayCodes(file)) {
    switch (token.kind) {
      case DisplayTokenKind::Text:
        if (!ShowText(token.text, grid)) return grid;
        break;
      case DisplayTokenKind::Colour:
        grid.SetColour(token.colour);
        break;
      case DisplayTokenKind::ClearScreen:
        if (onEvent) onEvent(DisplayEvent::ClearScreen, grid);
        grid.Clear();
        break;
      case DisplayTokenKind::Pause:
        if (onEvent) onEvent(DisplayEvent::Pause, grid);
        break;
      case DisplayTokenKind::NoStop:
        break;
      case DisplayTokenKind::BoardName:
        // The name is the sysop's text, not the file's: shown as it stands, "@" and all.
        for (const char c : boardName) grid.Put(static_cast<unsigned char>(c));
        break;
    }
  }
  return grid;
}

}  // namespace kestra
