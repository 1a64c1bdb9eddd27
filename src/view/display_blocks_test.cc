// A display file fed in blocks shows exactly as when it is fed whole, wherever the blocks are
// cut, while only the cursor's row is held; the pause prompt's text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/display_renderer.h"
#include "view/html_page.h"
#include "view/pause_prompt.h"
#include "support/report_fixture.h"
#include "view/terminal_writer.h"

namespace kestra {
namespace {

constexpr TerminalStyle kTerminal{true, true};

// Files whose codes, CR LF pairs, wraps, clears and Ctrl-Z can each be cut by a block end.
const std::vector<std::string>& Files() {
  static const std::vector<std::string> files = {
      SampleReport(),
      "@0A@AB@1e@CD\r\nEF\r@NOSTOP@\nGH@PAUSE@IJ@CLS@KL@BBS@MN\r\n",
      "@0@@@0A@@PAUSE@@CLS@@BBS@@NOSTO@NOSTOP@@@\r\n@X@\r\n@0",  // "@" that start no code
      std::string(79, 'x') + "@0C@yz" + std::string(85, 'w') + "\r\n\t\tT\r\n",
      "AB\r\nCD\x1A@CLS@NOT SHOWN\r\n",
      "@PAU",  // a code cut off by the end of the file
  };
  return files;
}

// The text of file fed in blocks of the given sizes (the last size repeated to the end).
std::string FedInBlocks(const std::string& file, std::size_t first, std::size_t rest) {
  TextDisplay display("BOARD", kTerminal);
  std::string text;
  std::size_t at = 0;
  std::size_t size = first;
  while (at < file.size()) {
    std::string& out = display.Feed(std::string_view(file).substr(at, size));
    text += out;
    out.clear();
    at += size;
    size = rest;
  }
  text += display.Finish();
  return text;
}

TEST(DisplayInBlocks, EveryCutShowsAsTheWholeFile) {
  for (const std::string& file : Files()) {
    const std::string whole = DisplayAsText(file, "BOARD", kTerminal);
    EXPECT_EQ(FedInBlocks(file, file.size() + 1, 1), whole) << "one block: " << file;
    EXPECT_EQ(FedInBlocks(file, 1, 1), whole) << "byte by byte: " << file;
    for (std::size_t cut = 1; cut < file.size(); ++cut) {
      EXPECT_EQ(FedInBlocks(file, cut, file.size()), whole) << "cut at " << cut << ": " << file;
    }
  }
}

TEST(DisplayInBlocks, OnlyTheCursorsRowIsHeld) {
  DisplayRenderer renderer("BOARD");
  for (int i = 0; i < 1000; ++i) {
    renderer.Feed("ROW\r\n");
    renderer.grid().DropFinishedRows();
  }
  EXPECT_EQ(renderer.grid().rows().size(), 1u);
  EXPECT_EQ(renderer.grid().firstRow(), 1000u);
  EXPECT_EQ(renderer.grid().rowCount(), 1001u);
  renderer.Feed("@CLS@AB");
  EXPECT_EQ(renderer.grid().rowCount(), 1u) << "a clear starts the count again";
  EXPECT_EQ(renderer.grid().column(), 2u);
}

TEST(DisplayInBlocks, HtmlRowsWrittenAsTheyFinish) {
  for (const std::string& file : Files()) {
    std::string rows;
    HtmlRowWriter writer(rows);
    DisplayRenderer renderer("BOARD", [&](DisplayEvent event, const ScreenGrid&) {
      if (event != DisplayEvent::ClearScreen) return;
      rows.clear();
      writer.ClearScreen();
    });
    for (const char c : file) {
      renderer.Feed(std::string_view(&c, 1));
      writer.Write(renderer.grid());
      renderer.grid().DropFinishedRows();
    }
    renderer.Finish();
    writer.Finish(renderer.grid());
    EXPECT_EQ(HtmlPageStart("T") + rows, HtmlPage(RenderDisplayFile(file, "BOARD"), "T")) << file;
  }
}

TEST(PausePrompt, ShownInTheDisplaysColourAndCutToTheRow) {
  static const struct {
    const char* name;
    TextColour colour;
    bool useColour;
    std::size_t column;
    std::string text;
    std::string erase;
  } cases[] = {
      {"plain, at the start of a row", {}, false, 0, "Press a key",
       std::string(11, '\b') + std::string(11, ' ') + std::string(11, '\b')},
      {"yellow on blue", {14, 1}, true, 3, "\x1b[93;44mPress a key\x1b[0m",
       std::string(11, '\b') + std::string(11, ' ') + std::string(11, '\b')},
      {"just fits", {}, false, 69, "Press a key",
       std::string(11, '\b') + std::string(11, ' ') + std::string(11, '\b')},
      {"cut at the edge", {12, 0}, true, 75, "\x1b[91;40mPress\x1b[0m",
       std::string(5, '\b') + std::string(5, ' ') + std::string(5, '\b')},
      {"last column", {}, false, 79, "P", "\b \b"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PausePromptText(c.colour, c.useColour, c.column), c.text) << c.name;
    EXPECT_EQ(PausePromptErase(c.column), c.erase) << c.name;
  }
}

}  // namespace
}  // namespace kestra
