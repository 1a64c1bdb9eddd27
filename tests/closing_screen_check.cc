// Compares a tmux pane, captured with `tmux capture-pane -p -e -N` during the closing window,
// with the closing screen of the console model: glyph by glyph and colour by colour.
// Usage: closing_screen_check CAPTURE_FILE [ROWS COLUMNS]. With ROWS and COLUMNS (a pane smaller
// than 80 x 25) the pane must show the top left part of the screen that fits, and nothing more.
// Exit status 0 when they match; otherwise each differing cell is listed and the status is 1.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "base/text_colour.h"
#include "console/console.h"
#include "console/progress_screen.h"

namespace {

// A cell as the pane shows it: a Unicode character and the colours as console codes, -1 for the
// terminal's default colour.
struct PaneCell {
  char32_t glyph = U' ';
  int foreground = -1;
  int background = -1;
};

// Terminal palette index to console colour code: the same swap of red and blue as the other
// way.
int ConsoleColour(int terminalColour) {
  if (terminalColour < 0 || terminalColour > 15) return terminalColour;
  return (terminalColour & 8) + kestra::AnsiColourNumber(terminalColour & 7);
}

struct Attributes {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

void ApplySgr(const std::string& parameters, Attributes& attributes) {
  std::vector<int> codes;
  std::stringstream list(parameters);
  for (std::string item; std::getline(list, item, ';');) {
    codes.push_back(item.empty() ? 0 : std::stoi(item));
  }
  if (codes.empty()) codes.push_back(0);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const int code = codes[i];
    if (code == 0) {
      attributes = Attributes{};
    } else if (code == 1) {
      attributes.bold = true;
    } else if (code == 22) {
      attributes.bold = false;
    } else if (code == 7) {
      attributes.reverse = true;
    } else if (code == 27) {
      attributes.reverse = false;
    } else if (code >= 30 && code <= 37) {
      attributes.foreground = code - 30;
    } else if (code == 39) {
      attributes.foreground = -1;
    } else if (code >= 40 && code <= 47) {
      attributes.background = code - 40;
    } else if (code == 49) {
      attributes.background = -1;
    } else if (code >= 90 && code <= 97) {
      attributes.foreground = code - 90 + 8;
    } else if (code >= 100 && code <= 107) {
      attributes.background = code - 100 + 8;
    } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
      (code == 38 ? attributes.foreground : attributes.background) = codes[i + 2];
      i += 2;
    }
  }
}

PaneCell CellFor(char32_t glyph, const Attributes& attributes) {
  int foreground = attributes.foreground;
  int background = attributes.background;
  if (attributes.reverse) std::swap(foreground, background);
  // An eight-colour terminal shows the bright foregrounds as bold.
  if (attributes.bold && foreground >= 0 && foreground < 8) foreground += 8;
  return PaneCell{glyph, ConsoleColour(foreground), ConsoleColour(background)};
}

// Decodes the capture: UTF-8 text and SGR sequences; the attributes carry over line ends.
std::vector<std::vector<PaneCell>> ParseCapture(const std::string& capture) {
  std::vector<std::vector<PaneCell>> rows(1);
  Attributes attributes;
  for (std::size_t i = 0; i < capture.size();) {
    const unsigned char byte = static_cast<unsigned char>(capture[i]);
    if (byte == '\n') {
      rows.emplace_back();
      ++i;
    } else if (byte == 0x1B && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end =
          capture.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), attributes);
      i = end + 1;
    } else {
      int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      char32_t glyph = length == 1 ? byte : byte & (0x3F >> (length - 1));
      for (int k = 1; k < length && i + k < capture.size(); ++k) {
        glyph = (glyph << 6) | (static_cast<unsigned char>(capture[i + k]) & 0x3F);
      }
      rows.back().push_back(CellFor(glyph, attributes));
      i += length;
    }
  }
  return rows;
}

std::string Describe(char32_t glyph, int foreground, int background) {
  std::string text = "'";
  kestra::AppendUtf8(text, glyph);
  return text + "' " + std::to_string(foreground) + " on " + std::to_string(background);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::cerr << "usage: closing_screen_check CAPTURE_FILE [ROWS COLUMNS]\n";
    return 2;
  }
  const int rows = argc == 4 ? std::stoi(argv[2]) : kestra::kConsoleRows;
  const int columns = argc == 4 ? std::stoi(argv[3]) : kestra::kConsoleColumns;
  std::ifstream file(argv[1], std::ios::binary);
  if (!file) {
    std::cerr << "closing_screen_check: cannot read " << argv[1] << "\n";
    return 2;
  }
  std::ostringstream capture;
  capture << file.rdbuf();
  const std::vector<std::vector<PaneCell>> pane = ParseCapture(capture.str());

  // The closing window covers every label and mark, so painting and closing give the screen of
  // any run whose labels stay inside the window.
  kestra::ProgressScreen screen;
  screen.ClearConsole(11, 0);
  screen.PaintScreen();
  screen.ShowClosingScreen();
  const kestra::Console& model = screen.console();

  // The capture ends each row with a line feed, so one empty piece follows the last row.
  if (pane.size() != static_cast<std::size_t>(rows) + 1 || !pane[rows].empty()) {
    std::cout << "the capture has " << pane.size() - 1 << " rows, the pane " << rows << "\n";
    return 1;
  }
  int differences = 0;
  for (int row = 1; row <= rows; ++row) {
    if (pane[row - 1].size() != static_cast<std::size_t>(columns)) {
      std::cout << "row " << row << " of the capture has " << pane[row - 1].size()
                << " cells, the pane " << columns << "\n";
      ++differences;
    }
    for (int column = 1; column <= std::min(columns, kestra::kConsoleColumns); ++column) {
      const kestra::ConsoleCell& expected = model.Cell(row, column);
      const char32_t glyph = kestra::Cp437ToUnicode(expected.glyph);
      PaneCell shown;
      shown.glyph = 0;  // a cell missing from the capture never matches
      if (static_cast<std::size_t>(column - 1) < pane[row - 1].size()) {
        shown = pane[row - 1][column - 1];
      }
      // The foreground of a blank cell cannot be seen, and terminals do not keep it.
      const bool foregroundMatters = glyph != U' ';
      if (shown.glyph != glyph || shown.background != expected.background ||
          (foregroundMatters && shown.foreground != expected.foreground)) {
        if (++differences <= 40) {
          std::cout << "row " << row << ", column " << column << ": pane "
                    << Describe(shown.glyph, shown.foreground, shown.background) << ", model "
                    << Describe(glyph, expected.foreground, expected.background) << "\n";
        }
      }
    }
  }
  if (differences > 0) {
    std::cout << differences << " cells differ from the model's closing screen\n";
    return 1;
  }
  return 0;
}
