// Waiting for one key press on the terminal, for "@PAUSE@".
#pragma once

#include <functional>

namespace kestra {

// Reads one key from standard input (a terminal) without echo or waiting for Enter, then puts
// the terminal back as it was. Ctrl-C is passed on as an interrupt once the terminal is back;
// SIGINT, SIGTERM or SIGHUP during the wait give the terminal back and end the program as that
// signal.
// prompt is called once the terminal takes single keys and before the wait, so that a key
// pressed as soon as the prompt shows is neither echoed nor lost.
void WaitForKey(const std::function<void()>& prompt);

}  // namespace kestra
