// kestra-view: shows a display file as a caller would see it, on the terminal, as an HTML
// page or as a PNG picture.
#pragma once

namespace kestra {

// Runs the command with its arguments and returns the exit status: 0 when shown, 1 when the
// file cannot be read or the output cannot be written, 2 for a wrong command line. Messages
// go to standard error as "kestra-view: " followed by the file and the reason.
int RunView(int argc, char** argv);

}  // namespace kestra
