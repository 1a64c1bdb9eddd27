// The progress screen of a run of the program.
#pragma once

#include <memory>

#include "console/progress_screen.h"

namespace kestra {

// A screen shown on the terminal when standard output is a usable terminal; otherwise a screen
// that only keeps its model, writes nothing to standard output and takes no pauses.
// Destroying the screen gives the terminal back as it was.
std::unique_ptr<ProgressScreen> OpenProgressScreen();

}  // namespace kestra
