// The progress screen of a run of the program.
#include "console/open_progress_screen.h"

#include "console/console_view.h"

namespace kestra {

std::unique_ptr<ProgressScreen> OpenProgressScreen() {
  return std::make_unique<ProgressScreen>(OpenConsoleView());
}

}  // namespace kestra
