// The HTML page of a screen grid.
#include "view/html_page.h"

#include <array>
#include <cstdio>

#include "base/cp437.h"

namespace kestra {
namespace {

constexpr std::string_view kPageStart =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\n";

// The screen: black, 80 columns of one monospace font, rows touching so box lines join.
constexpr std::string_view kStyleStart =
    "<style>\n"
    "body { margin: 0; padding: 1em; background: #000000; }\n"
    "pre.screen { margin: 0; width: 80ch; font-family: \"DejaVu Sans Mono\", monospace;"
    " font-size: 16px; line-height: normal; color: #AAAAAA; background: #000000; }\n";

constexpr std::string_view kPageEnd = "</pre>\n</body>\n</html>\n";

// Class f<digit> sets a foreground and b<digit> a background, digits as in the colour codes.
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

std::string HexColour(Rgb rgb) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "#%02X%02X%02X", rgb.red, rgb.green, rgb.blue);
  return text.data();
}

void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

std::string ColourClasses(TextColour colour) {
  return std::string("f") + kHexDigits[colour.foreground] + " b" + kHexDigits[colour.background];
}

}  // namespace

std::string HtmlPageStart(std::string_view title) {
  std::string page(kPageStart);
  page += "<title>";
  AppendEscaped(page, title);
  page += "</title>\n";
  page += kStyleStart;
  for (int i = 0; i < 16; ++i) {
    page += std::string(".f") + kHexDigits[i] + " { color: " + HexColour(kPalette[i]) + "; }\n";
  }
  for (int i = 0; i < 16; ++i) {
    page +=
        std::string(".b") + kHexDigits[i] + " { background: " + HexColour(kPalette[i]) + "; }\n";
  }
  page += "</style>\n</head>\n<body>\n<pre class=\"screen\">";
  return page;
}

void HtmlRowWriter::Write(const ScreenGrid& grid) {
  // The cursor's row is not finished: more may be written to it.
  for (; row_ + 1 < grid.rowCount(); ++row_) WriteRow(grid.rows()[row_ - grid.firstRow()]);
}

void HtmlRowWriter::Finish(const ScreenGrid& grid) {
  Write(grid);
  // The cursor's row ends the page; it is shown only if something was written to it.
  if (!grid.rows().back().empty()) WriteRow(grid.rows().back());
  out_ += kPageEnd;
}

void HtmlRowWriter::WriteRow(const std::vector<ScreenCell>& cells) {
  std::size_t start = 0;
  while (start < cells.size()) {
    std::size_t end = start;
    std::string glyphs;
    while (end < cells.size() && cells[end].colour == cells[start].colour) {
      std::string glyph;
      AppendUtf8(glyph, Cp437ToUnicode(cells[end].byte));
      AppendEscaped(glyphs, glyph);
      ++end;
    }
    out_ += "<span class=\"" + ColourClasses(cells[start].colour) + "\">" + glyphs + "</span>";
    start = end;
  }
  out_ += '\n';
}

std::string HtmlPage(const ScreenGrid& grid, std::string_view title) {
  std::string page = HtmlPageStart(title);
  HtmlRowWriter(page).Finish(grid);
  return page;
}

}  // namespace kestra
