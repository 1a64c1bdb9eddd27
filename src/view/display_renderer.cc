// Rendering a display file onto the screen grid.
#include "view/display_renderer.h"

#include <utility>
#include <vector>

#include "view/display_token.h"

namespace kestra {
namespace {

constexpr unsigned char kTab = '\t';
constexpr unsigned char kLineFeed = '\n';
constexpr unsigned char kCarriageReturn = '\r';
constexpr unsigned char kEndOfFile = 0x1A;  // Ctrl-Z

// The length of the end of a text that may be the start of a code the next block finishes:
// its last "@", if that is in the last few bytes and what follows it is a proper prefix of a
// code. A code holds no "@" but its first and last byte, so no earlier "@" can start one.
std::size_t UnfinishedCodeLength(std::string_view text) {
  const auto at = text.find_last_of('@');
  if (at == std::string_view::npos || text.size() - at >= kLongestDisplayCode) return 0;
  return IsDisplayCodeStart(text.substr(at)) ? text.size() - at : 0;
}

}  // namespace

DisplayRenderer::DisplayRenderer(std::string_view boardName, DisplayEventHandler onEvent)
    : boardName_(boardName), onEvent_(std::move(onEvent)) {}

void DisplayRenderer::Feed(std::string_view bytes) {
  if (ended_ || bytes.empty()) return;
  std::string joined;
  if (!heldBack_.empty()) {
    joined = std::move(heldBack_) + std::string(bytes);
    heldBack_.clear();
    bytes = joined;
  }
  std::vector<DisplayToken> tokens = ParseDisplayCodes(bytes);
  if (!tokens.empty() && tokens.back().kind == DisplayTokenKind::Text) {
    std::string_view& text = tokens.back().text;
    const std::size_t held = UnfinishedCodeLength(text);
    heldBack_ = std::string(text.substr(text.size() - held));
    text.remove_suffix(held);
  }
  Render(tokens);
}

void DisplayRenderer::Finish() {
  if (!ended_ && !heldBack_.empty()) {
    // Nothing follows: what was held back is text.
    const std::string rest = std::move(heldBack_);
    heldBack_.clear();
    Render(ParseDisplayCodes(rest));
  }
}

void DisplayRenderer::Render(const std::vector<DisplayToken>& tokens) {
  for (const DisplayToken& token : tokens) {
    if (ended_) return;
    if (token.kind != DisplayTokenKind::Text) afterCarriageReturn_ = false;
    switch (token.kind) {
      case DisplayTokenKind::Text:
        ShowText(token.text);
        break;
      case DisplayTokenKind::Colour:
        grid_.SetColour(token.colour);
        break;
      case DisplayTokenKind::ClearScreen:
        if (onEvent_) onEvent_(DisplayEvent::ClearScreen, grid_);
        grid_.Clear();
        break;
      case DisplayTokenKind::Pause:
        if (onEvent_) onEvent_(DisplayEvent::Pause, grid_);
        break;
      case DisplayTokenKind::NoStop:
        break;
      case DisplayTokenKind::BoardName:
        // The name is the sysop's text, not the file's: shown as it stands, "@" and all.
        for (const char c : boardName_) grid_.Put(static_cast<unsigned char>(c));
        break;
    }
  }
}

void DisplayRenderer::ShowText(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool pairedLineFeed = byte == kLineFeed && afterCarriageReturn_;
    afterCarriageReturn_ = byte == kCarriageReturn;
    if (pairedLineFeed) continue;
    switch (byte) {
      case kCarriageReturn:
      case kLineFeed:
        grid_.EndLine();
        break;
      case kTab:
        grid_.Tab();
        break;
      case kEndOfFile:
        ended_ = true;
        return;
      default:
        grid_.Put(byte);
    }
  }
}

ScreenGrid RenderDisplayFile(std::string_view file, std::string_view boardName,
                             const DisplayEventHandler& onEvent) {
  DisplayRenderer renderer(boardName, onEvent);
  renderer.Feed(file);
  renderer.Finish();
  return std::move(renderer.grid());
}

}  // namespace kestra
