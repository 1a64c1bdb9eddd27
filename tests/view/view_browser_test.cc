// End-to-end: the HTML page of a report, opened in headless Chromium, shows the report's lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/golden_file.h"
#include "support/report_fixture.h"
#include "support/scratch_directory.h"
#include "view/child_process.h"

namespace kestra {
namespace {

using testing::ChildResult;
using testing::RunChild;
using testing::ScratchDirectory;

// Debian's chromium, found on PATH; empty when it is not installed.
std::string FindChromium() {
  const char* path = std::getenv("PATH");
  // An unset PATH becomes an empty list, so the loop does not run and the result is empty.
  std::istringstream dirs(path != nullptr ? path : "");
  // Directories are tried in PATH order and the first match wins. An empty entry gives the bare
  // name "chromium", looked up in the current directory, as a shell does.
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(dir) / "chromium";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// Replaces the page's body, once laid out, by its rendered text (innerText: what a reader
// sees, with the layout's line breaks), so --dump-dom hands that text back.
constexpr std::string_view kTextProbe =
    "<script>\n"
    "const text = document.body.innerText;\n"
    "const pre = document.createElement('pre');\n"
    "pre.id = 'rendered-text';\n"
    "pre.textContent = text;\n"
    "document.body.replaceChildren(pre);\n"
    "</script>\n";

// Turns the entities of the dumped page's text back into characters, so that it can be compared
// with plain text.
std::string Unescape(std::string text) {
  // "&amp;" has to come last. The text "&lt;" is dumped as "&amp;lt;"; decoding the ampersand
  // first would make "&lt;" of it and then, wrongly, "<".
  static const std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&nbsp;", "\u00A0"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : kEntities) {
    // The search resumes after the character just put in: "&amp;amp;" becomes "&amp;" and is not
    // decoded a second time.
    for (auto at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// Splits text at LF and drops empty lines at the end, so the comparison does not depend on how
// many line ends the browser leaves there. Empty lines in between are kept and count.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(ViewBrowser, HeadlessChromiumShowsTheReportsLines) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) {
    GTEST_SKIP() << "chromium is not installed, so the HTML page is not checked in a browser "
                    "(scripts/install-deps installs it)";
  }
  ScratchDirectory scratch;
  scratch.Write("UPLOADS.BBS", SampleReport());
  const std::string dir = scratch.path().string();
  const char* view = std::getenv("KESTRA_VIEW");
  // Checked before the command is built, since a std::string cannot be made from a null pointer.
  ASSERT_NE(view, nullptr) << "set KESTRA_VIEW to the built kestra-view";
  const ChildResult html = RunChild({view, "--html", "UPLOADS.BBS"}, dir);
  ASSERT_EQ(html.exitStatus, 0) << html.err;

  std::string page = html.out;
  // The probe goes just before the last closing tag, so the whole report has been parsed when the
  // script runs.
  const auto bodyEnd = page.rfind("</body>");
  ASSERT_NE(bodyEnd, std::string::npos);
  page.insert(bodyEnd, kTextProbe);
  scratch.Write("page.html", page);

  // RunChild waits without a limit of its own, so timeout ends a browser that hangs; its status is
  // then 124 and the check below fails. RunChild does not search PATH, hence the full path.
  std::vector<std::string> command = {"/usr/bin/timeout",
                                      "120",
                                      chromium,
                                      "--headless",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--user-data-dir=" + dir + "/profile"};
  // Chromium's sandbox cannot start as root.
  if (::geteuid() == 0) command.push_back("--no-sandbox");
  command.push_back("--dump-dom");
  command.push_back("file://" + dir + "/page.html");
  // With HOME and the profile both in the scratch directory, the run neither reads nor changes the
  // user's own browser files.
  const ChildResult browser = RunChild(command, dir, {{"HOME", dir}});
  ASSERT_EQ(browser.exitStatus, 0) << browser.err;

  const std::string start = "<pre id=\"rendered-text\">";
  const auto from = browser.out.find(start);
  // If the start was not found, from is npos and this search gives npos too, so both checks can
  // follow it. A "<" in the report's text is escaped in the dump, so the first "</pre>" after the
  // start closes the probe's element.
  const auto to = browser.out.find("</pre>", from);
  ASSERT_NE(from, std::string::npos) << browser.out;
  ASSERT_NE(to, std::string::npos) << browser.out;
  const std::string rendered =
      Unescape(browser.out.substr(from + start.size(), to - from - start.size()));
  // Both sides go through Lines, so they differ only where a line's text or an inner blank line
  // does.
  EXPECT_EQ(Lines(rendered), Lines(ReadGolden("sample_report.txt")));
}

}  // namespace
}  // namespace kestra
