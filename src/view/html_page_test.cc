/*
 * Renders display files to a grid, turns the grid into a page and checks the HTML. One test
 * compares a whole page with a golden file; the table cases cut out the screen with ScreenPart, so
 * they do not depend on the head or the style rules. The last two tests search the full page for
 * the escaped title and for signs of outside resources.
 */
#include "view/html_page.h"

#include <gtest/gtest.h>

#include <string>

#include "support/golden_file.h"
#include "support/report_fixture.h"
#include "view/display_renderer.h"

namespace kestra {
namespace {

// The part of the page between <pre class="screen"> and </pre>.
std::string ScreenPart(const std::string& page) {
  const std::string start = "<pre class=\"screen\">";
  const auto from = page.find(start);
  const auto to = page.find("</pre>");
  // A page without a screen yields a message holding the whole page, so the failed comparison
  // shows what was produced.
  if (from == std::string::npos || to == std::string::npos) return "no screen in: " + page;
  return page.substr(from + start.size(), to - from - start.size());
}

TEST(HtmlPage, SampleReport) {
  EXPECT_EQ(HtmlPage(RenderDisplayFile(SampleReport(), "your BBS"), "UPLOADS.BBS"),
            ReadGolden("sample_report.html"));
}

// The cursor's row is written only if it holds cells: "A\r\n\r\nB" gives three lines, but a file
// ending in CR LF adds no blank line after its last row. Spans never cross rows, so 82 characters
// make two spans of the same colour, 80 and 2 long.
TEST(HtmlPage, Screens) {
  static const struct {
    const char* name;
    std::string file;
    std::string screen;
  } cases[] = {
      {"empty display", "", ""},
      {"runs of one colour share a span", "@0C@AB@1F@C\r\n",
       "<span class=\"fC b0\">AB</span><span class=\"fF b1\">C</span>\n"},
      {"empty rows", "A\r\n\r\nB",
       "<span class=\"f7 b0\">A</span>\n\n<span class=\"f7 b0\">B</span>\n"},
      {"markup characters escaped", "<b>&\"x\"</b>\r\n",
       "<span class=\"f7 b0\">&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;</span>\n"},
      {"glyphs as UTF-8", "\xC4\xB3\r\n", "<span class=\"f7 b0\">\u2500\u2502</span>\n"},
      {"wrapped row", std::string(82, 'x'),
       "<span class=\"f7 b0\">" + std::string(80, 'x') +
           "</span>\n<span class=\"f7 b0\">xx</span>\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScreenPart(HtmlPage(RenderDisplayFile(c.file, "your BBS"), "T")), c.screen) << c.name;
  }
}

TEST(HtmlPage, TitleIsEscaped) {
  const std::string page = HtmlPage(RenderDisplayFile("", "x"), "A<&>.BBS");
  EXPECT_NE(page.find("<title>A&lt;&amp;&gt;.BBS</title>"), std::string::npos) << page;
}

// Looks for the markup and CSS forms that would make a browser load or link to something else.
TEST(HtmlPage, NeedsNothingFromOutside) {
  const std::string page = HtmlPage(RenderDisplayFile(SampleReport(), "your BBS"), "UPLOADS.BBS");
  for (const char* outside : {"http:", "https:", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  }
}

}  // namespace
}  // namespace kestra
