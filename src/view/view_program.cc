// The kestra-view command.
#include "view/view_program.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "view/cp437_from_utf8.h"
#include "view/display_renderer.h"
#include "view/html_page.h"
#include "view/key_wait.h"
#include "view/png_picture.h"
#include "view/terminal_writer.h"
#include "view/view_error.h"
#include "view/view_options.h"
#include "view/view_version.h"
#include "view/whole_file.h"

namespace kestra {
namespace {

constexpr std::string_view kProgramName = "kestra-view";
constexpr std::string_view kStandardOutput = "standard output";

void WriteOut(std::string_view text) { WriteAll(STDOUT_FILENO, text, kStandardOutput); }

// Nothing more can be done if standard error itself fails.
void WriteError(std::string_view text) { (void)::write(STDERR_FILENO, text.data(), text.size()); }

void ReportError(std::string_view message) {
  WriteError(std::string(kProgramName) + ": " + std::string(message) + "\n");
}

// A terminal that understands escape sequences.
bool IsTerminal(int fd) {
  const char* term = std::getenv("TERM");
  return ::isatty(fd) == 1 && !(term != nullptr && std::string_view(term) == "dumb");
}

// NO_COLOR set to any non-empty value turns colour off.
bool ColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

std::string BaseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void ShowOnScreen(std::string_view file, std::string_view boardName) {
  const bool terminal = IsTerminal(STDOUT_FILENO);
  // A pause needs someone at a terminal to see the screen and press the key.
  const bool pauses = ::isatty(STDOUT_FILENO) == 1 && ::isatty(STDIN_FILENO) == 1;
  const auto waitAtPause = [](std::string& textSoFar) {
    WriteOut(textSoFar);
    textSoFar.clear();
    WaitForKey();
  };
  WriteOut(DisplayAsText(file, boardName, {terminal && ColourWanted(), terminal},
                         pauses ? waitAtPause : std::function<void(std::string&)>{}));
}

int RunView(const ViewOptions& options) {
  if (options.help) {
    WriteOut(kViewHelp);
    return 0;
  }
  if (options.version) {
    WriteOut(std::string(kProgramName) + " " + std::string(kViewVersion) + "\n");
    return 0;
  }
  const std::string file = ReadWholeFile(options.file);
  const std::string boardName = Cp437FromUtf8(options.boardName);
  switch (options.output) {
    case ViewOutput::Screen:
      ShowOnScreen(file, boardName);
      break;
    case ViewOutput::Html:
      WriteOut(HtmlPage(RenderDisplayFile(file, boardName), BaseName(options.file)));
      break;
    case ViewOutput::Png: {
      std::string picture;
      try {
        picture = PngPicture(RenderDisplayFile(file, boardName));
      } catch (const ViewError& error) {
        throw ViewError("cannot draw '" + options.file + "': " + error.what());
      }
      WriteWholeFile(options.pngPath, picture);
      break;
    }
  }
  return 0;
}

}  // namespace

int RunView(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    return RunView(ParseViewOptions(args));
  } catch (const UsageError& error) {
    ReportError(error.what());
    WriteError("Try 'kestra-view --help' for more information.\n");
    return 2;
  } catch (const ViewError& error) {
    ReportError(error.what());
    return 1;
  }
}

}  // namespace kestra
