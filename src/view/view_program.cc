// The kestra-view command.
#include "view/view_program.h"

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "version.h"
#include "view/cp437_from_utf8.h"
#include "view/display_renderer.h"
#include "view/html_page.h"
#include "view/key_wait.h"
#include "view/pause_prompt.h"
#if KESTRA_VIEW_PNG
#include "view/png_picture.h"
#endif
#include "view/row_spool.h"
#include "view/terminal_writer.h"
#include "view/view_error.h"
#include "view/view_host.h"
#include "view/view_options.h"
#include "view/whole_file.h"

namespace kestra {
namespace {

constexpr std::string_view kProgramName = "kestra-view";
constexpr std::string_view kStandardOutput = "standard output";

void WriteOut(std::string_view text) { WriteAll(STDOUT_FILENO, text, kStandardOutput); }

// Writes what it can: nothing more can be done if standard error itself fails.
void WriteError(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

void ReportError(std::string_view message) {
  WriteError(std::string(kProgramName) + ": " + std::string(message) + "\n");
}

// NO_COLOR set to any non-empty value turns colour off.
bool ColourWanted() {
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == '\0';
}

std::string BaseName(const std::string& path) {
  if (path == kStandardInputName) return "standard input";
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Sends out, and empties, what a block of the file added to the output.
void SendOn(std::string& out) {
  WriteOut(out);
  out.clear();
}

// At a pause: the text so far, the prompt in the display's colours, the key, and the prompt
// taken away again.
void WaitAtPause(std::string& textSoFar, TextColour colour, std::size_t column, bool useColour) {
  textSoFar += PausePromptText(colour, useColour, column);
  WaitForKey([&textSoFar] { SendOn(textSoFar); });
  WriteOut(PausePromptErase(column));
}

void ShowOnScreen(const ViewOptions& options, std::string_view boardName) {
  ShowUtf8(STDOUT_FILENO);
  const bool terminal = ShowsEscapes(STDOUT_FILENO);
  const bool colour = options.colour == ColourChoice::Always ||
                      (options.colour == ColourChoice::Auto && terminal && ColourWanted());
  const TerminalStyle style{colour, terminal};
  // A pause needs someone at a terminal to see the screen and press the key, and a keyboard
  // that is not busy sending the file.
  const bool pauses = IsInteractive(STDOUT_FILENO) && IsInteractive(STDIN_FILENO) &&
                      options.file != kStandardInputName;
  PauseHandler onPause;
  if (pauses) {
    onPause = [colour](std::string& textSoFar, TextColour at, std::size_t column) {
      WaitAtPause(textSoFar, at, column, colour);
    };
  }
  TextDisplay display(boardName, style, onPause);
  ReadInBlocks(options.file, [&](std::string_view block) {
    SendOn(display.Feed(block));
    return !display.ended();
  });
  SendOn(display.Finish());
}

// The page is the screen after the last clear, so its rows wait in a spool until the file
// has ended.
void WriteHtmlPage(const ViewOptions& options, std::string_view boardName) {
  RowSpool spool;
  std::string rows;
  HtmlRowWriter writer(rows);
  DisplayRenderer renderer(boardName, [&](DisplayEvent event, const ScreenGrid&) {
    if (event != DisplayEvent::ClearScreen) return;
    spool.Clear();
    writer.ClearScreen();
  });
  ReadInBlocks(options.file, [&](std::string_view block) {
    renderer.Feed(block);
    writer.Write(renderer.grid());
    renderer.grid().DropFinishedRows();
    spool.Append(rows);
    rows.clear();
    return !renderer.ended();
  });
  renderer.Finish();
  writer.Finish(renderer.grid());
  WriteOut(HtmlPageStart(BaseName(options.file)));
  spool.CopyTo(STDOUT_FILENO, kStandardOutput);
  WriteOut(rows);
}

#if KESTRA_VIEW_PNG
// The picture needs every row since the last clear: they are spooled as the file is read, and
// drawn once it has ended. A picture that cannot be drawn to the end leaves no file behind.
void WritePicture(const ViewOptions& options, std::string_view boardName) {
  DisplayRenderer renderer(boardName);
  PictureRows rows;
  ReadInBlocks(options.file, [&](std::string_view block) {
    renderer.Feed(block);
    rows.TakeFinishedRows(renderer.grid());
    return !renderer.ended();
  });
  renderer.Finish();
  rows.TakeLastRows(renderer.grid());
  // A failure to write the picture is told as such, one to draw it as about the display.
  struct WriteFailure {
    ViewError error;
  };
  WriteFileInPieces(options.pngPath, [&](const std::function<void(std::string_view)>& out) {
    try {
      DrawPngPicture(rows, [&](std::string_view bytes) {
        try {
          out(bytes);
        } catch (const ViewError& error) {
          throw WriteFailure{error};
        }
      });
    } catch (const WriteFailure& failure) {
      throw failure.error;
    } catch (const ViewError& error) {
      throw ViewError("cannot draw " + FileNameForMessages(options.file) + ": " + error.what());
    }
  });
}
#else
// This build has no libansilove to draw with.
void WritePicture(const ViewOptions&, std::string_view) {
  throw ViewError("--png is not available in this build: it was built without libansilove");
}
#endif

int RunView(const ViewOptions& options) {
  if (options.help) {
    WriteOut(kViewHelp);
    return 0;
  }
  if (options.version) {
    WriteOut(std::string(kProgramName) + " " + std::string(kVersion) + "\n");
    return 0;
  }
  // Written over as it is read, the display file would be lost, or grow without end.
  const bool png = options.output == ViewOutput::Png;
  if (OutputIsInput(options.file, png ? options.pngPath : std::string())) {
    throw UsageError((png ? "'" + options.pngPath + "'" : std::string(kStandardOutput)) +
                     " is the file being shown: it would be written over");
  }
  const std::string boardName = Cp437FromUtf8(options.boardName);
  switch (options.output) {
    case ViewOutput::Screen:
      ShowOnScreen(options, boardName);
      break;
    case ViewOutput::Html:
      WriteHtmlPage(options, boardName);
      break;
    case ViewOutput::Png:
      WritePicture(options, boardName);
      break;
  }
  return 0;
}

}  // namespace

int RunView(int argc, char** argv) {
  UseBinaryStandardStreams();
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
