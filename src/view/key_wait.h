// Waiting for one key press on the terminal, for "@PAUSE@".
#pragma once

namespace kestra {

// Reads one key from standard input (a terminal) without echo or waiting for Enter, then puts
// the terminal back as it was. Ctrl-C is passed on as an interrupt once the terminal is back.
void WaitForKey();

}  // namespace kestra
