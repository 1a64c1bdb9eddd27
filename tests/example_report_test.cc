// The report kestra writes for the example BBS directory, shown by the view as text, on a
// colour terminal and as an HTML page.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/golden_file.h"
#include "support/run_fixture.h"
#include "support/test_paths.h"
#include "view/display_renderer.h"
#include "view/html_page.h"
#include "view/terminal_writer.h"

namespace kestra {
namespace {

class ExampleReport : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& entry : std::filesystem::directory_iterator(kExampleBbsDir)) {
      std::filesystem::copy(entry.path(), run_.dir.path() / entry.path().filename());
    }
    run_.now = {2026, 12, 23, 21, 41, 0, 0};  // 9:41pm
    ASSERT_EQ(run_.RunOnce(), 0);
    report_ = run_.dir.Read("NEWUP.BBS");
    ASSERT_FALSE(report_.empty());
  }

  testing::RunFixture run_;
  std::string report_;
};

TEST_F(ExampleReport, AsPlainText) {
  EXPECT_EQ(DisplayAsText(report_, "your BBS", {false, false}), ReadGolden("example_report.txt"));
}

TEST_F(ExampleReport, OnAColourTerminal) {
  EXPECT_EQ(DisplayAsText(report_, "your BBS", {true, true}), ReadGolden("example_report.ansi"));
}

TEST_F(ExampleReport, AsHtml) {
  EXPECT_EQ(HtmlPage(RenderDisplayFile(report_, "your BBS"), "NEWUP.BBS"),
            ReadGolden("example_report.html"));
}

}  // namespace
}  // namespace kestra
