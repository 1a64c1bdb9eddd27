// The pause prompt and its erasing.
#include "view/pause_prompt.h"

#include <algorithm>

#include "view/ansi_colour.h"
#include "view/screen_grid.h"
#include "view/terminal_writer.h"

namespace kestra {
namespace {

// The columns of the prompt shown at column.
std::size_t PromptLength(std::size_t column) {
  // The comparison comes first because the subtraction is unsigned and would wrap round past the
  // last column. At column 75 five columns are left, so the prompt is cut to "Press".
  const std::size_t room = column < ScreenGrid::kColumns ? ScreenGrid::kColumns - column : 0;
  return std::min(room, kPausePrompt.size());
}

}  // namespace

std::string PausePromptText(TextColour colour, bool useColour, std::size_t column) {
  std::string prompt(kPausePrompt.substr(0, PromptLength(column)));
  if (!useColour) return prompt;
  // The colour sequences are added after the cut, so they take no part in the length.
  return AnsiColourSequence(colour) + prompt + std::string(kAnsiReset);
}

// Needs the same column that PausePromptText was given, or it would erase the wrong number of
// cells. At column 75 it sends five backspaces, five blanks and five backspaces.
std::string PausePromptErase(std::size_t column) {
  const std::size_t promptLength = PromptLength(column);
  return std::string(promptLength, '\b') + std::string(promptLength, ' ') +
         std::string(promptLength, '\b');
}

}  // namespace kestra
