// The command line of kestra-view.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestra {

enum class ViewOutput { Screen, Html, Png };

// When the screen output is coloured: auto on a terminal unless NO_COLOR is set.
enum class ColourChoice { Auto, Always, Never };

// The file name that stands for standard input.
inline constexpr std::string_view kStandardInputName = "-";

struct ViewOptions {
  ViewOutput output = ViewOutput::Screen;
  std::string pngPath;                 // with Png
  std::string boardName = "your BBS";  // UTF-8, as typed
  std::string file;                    // kStandardInputName for standard input
  ColourChoice colour = ColourChoice::Auto;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name. Options take their value as the next argument
// or after "=" (--png=OUT.png), but --color only after "=" (a bare --color is
// --color=always); "-h" is --help; "--" ends the options. Throws UsageError for an unknown
// option, a missing or wrong value, --html with --png, or anything but one FILE (unless --help
// or --version is given).
ViewOptions ParseViewOptions(std::span<const std::string_view> args);

// The text of --help.
extern const std::string_view kViewHelp;

}  // namespace kestra
