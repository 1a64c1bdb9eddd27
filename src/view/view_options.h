// The command line of kestra-view.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kestra {

enum class ViewOutput { Screen, Html, Png };

struct ViewOptions {
  ViewOutput output = ViewOutput::Screen;
  std::string pngPath;                 // with Png
  std::string boardName = "your BBS";  // UTF-8, as typed
  std::string file;
  bool help = false;
  bool version = false;
};

// Reads the arguments after the program name. Options take their value as the next argument
// or after "=" (--png=OUT.png); "--" ends the options. Throws UsageError for an unknown
// option, a missing value, --html with --png, or anything but one FILE (unless --help or
// --version is given).
ViewOptions ParseViewOptions(std::span<const std::string_view> args);

// The text of --help.
extern const std::string_view kViewHelp;

}  // namespace kestra
