// The progress screen of a run of the program.
#include "console/open_progress_screen.h"

#include "console/terminal.h"

namespace kestra {

std::unique_ptr<ProgressScreen> OpenProgressScreen() {
  return std::make_unique<ProgressScreen>(Terminal::Open());
}

}  // namespace kestra
