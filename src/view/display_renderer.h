// Showing a display file on the caller's screen grid: text, colours and the display-control
// codes, as the BBS would show the file to a caller.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "view/display_token.h"
#include "view/screen_grid.h"

namespace kestra {

enum class DisplayEvent {
  ClearScreen,  // "@CLS@": the grid is about to be cleared
  Pause,        // "@PAUSE@": the BBS would wait for a key here
};

// Called with the grid as it stands at each event, so a live display can show what came
// before it.
using DisplayEventHandler = std::function<void(DisplayEvent, const ScreenGrid&)>;

// Renders the bytes of a display file (code page 437) onto a grid, block by block, so a file
// of any size can be shown while only its last row is held (see ScreenGrid::DropFinishedRows).
// Colour codes set the colour; "@CLS@" clears the grid; "@BBS@" shows boardName (code page 437
// bytes); "@NOSTOP@" has no visible effect. A CR LF pair, a lone CR or a lone LF ends a line;
// a tab moves to the next tab stop; a Ctrl-Z byte ends the file, as on MS-DOS. onEvent, when
// set, is called before each clear and at each pause. A code or a CR LF pair cut between two
// blocks is read as if the blocks were one.
class DisplayRenderer {
 public:
  DisplayRenderer(std::string_view boardName, DisplayEventHandler onEvent = {});

  // Renders the next bytes of the file.
  void Feed(std::string_view bytes);
  // The file has ended: renders what a block's end held back.
  void Finish();
  // True once a Ctrl-Z has ended the file; more bytes are ignored.
  bool ended() const { return ended_; }

  ScreenGrid& grid() { return grid_; }

 private:
  void Render(const std::vector<DisplayToken>& tokens);
  void ShowText(std::string_view text);

  std::string boardName_;
  DisplayEventHandler onEvent_;
  ScreenGrid grid_;
  std::string heldBack_;  // the start of a code that the last block cut off
  bool afterCarriageReturn_ = false;
  bool ended_ = false;
};

// Renders a whole display file onto a fresh grid and returns it, every row kept.
ScreenGrid RenderDisplayFile(std::string_view file, std::string_view boardName,
                             const DisplayEventHandler& onEvent = {});

}  // namespace kestra
