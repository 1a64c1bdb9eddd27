// Showing a display file on the caller's screen grid: text, colours and the display-control
// codes, as the BBS would show the file to a caller.
#pragma once

#include <functional>
#include <string_view>

#include "view/screen_grid.h"

namespace kestra {

enum class DisplayEvent {
  ClearScreen,  // "@CLS@": the grid is about to be cleared
  Pause,        // "@PAUSE@": the BBS would wait for a key here
};

// Called with the grid as it stands at each event, so a live display can show what came
// before it.
using DisplayEventHandler = std::function<void(DisplayEvent, const ScreenGrid&)>;

// Renders the bytes of a display file (code page 437) onto a fresh grid and returns it.
// Colour codes set the colour; "@CLS@" clears the grid; "@BBS@" shows boardName (code page 437
// bytes); "@NOSTOP@" has no visible effect. A CR LF pair, a lone CR or a lone LF ends a line;
// a tab moves to the next tab stop; a Ctrl-Z byte ends the file, as on MS-DOS. onEvent, when
// set, is called before each clear and at each pause.
ScreenGrid RenderDisplayFile(std::string_view file, std::string_view boardName,
                             const DisplayEventHandler& onEvent = {});

}  // namespace kestra
