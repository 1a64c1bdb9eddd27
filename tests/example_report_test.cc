// The report kestra writes for the example BBS directory: byte for byte the report oracle's,
// with this build's settings; and that report as a default build writes it, shown by the view
// as text, on a colour terminal and as an HTML page.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/golden_file.h"
#include "support/report_oracle.h"
#include "support/run_fixture.h"
#include "support/test_paths.h"
#include "view/display_renderer.h"
#include "view/html_page.h"
#include "view/terminal_writer.h"

namespace kestra {
namespace {

using testing::ReportUpload;

// The uploads of examples/bbs, in report order.
const std::vector<ReportUpload> kExampleUploads = {
    {"GAMES12.ZIP", "JANE Q DOE", "JANE"},   {"ANSIART.ZIP", "JANE Q DOE", "JANE"},
    {"QMODEM.ZIP", "BOB SMITH", "BOB"},      {"SUNSET.GIF", "MARIA GARCIA", "MARIA"},
    {"MODEMS.TXT", "KEN (at) KENNY", "KEN"}, {"UTIL(at)2.ZIP", "LINDA CHU", "LINDA"},
};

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

  // The goldens show the title box of the default settings, whatever this build's are: a
  // default build writes exactly this (MatchesTheOracle checks it for every build).
  static std::string DefaultBuildsReport() {
    return testing::ExpectedReport(kExampleUploads, "12-23-26", "9:41pm",
                                   testing::DefaultReportTexts());
  }

  testing::RunFixture run_;
  std::string report_;
};

TEST_F(ExampleReport, MatchesTheOracle) {
  EXPECT_EQ(report_, testing::ExpectedReport(kExampleUploads, "12-23-26", "9:41pm"));
  if (testing::ReportTextsAreDefaults()) {
    EXPECT_EQ(report_, DefaultBuildsReport());
  }
}

TEST_F(ExampleReport, AsPlainText) {
  EXPECT_EQ(DisplayAsText(DefaultBuildsReport(), "your BBS", {false, false}),
            ReadGolden("example_report.txt"));
}

TEST_F(ExampleReport, OnAColourTerminal) {
  EXPECT_EQ(DisplayAsText(DefaultBuildsReport(), "your BBS", {true, true}),
            ReadGolden("example_report.ansi"));
}

TEST_F(ExampleReport, AsHtml) {
  EXPECT_EQ(HtmlPage(RenderDisplayFile(DefaultBuildsReport(), "your BBS"), "NEWUP.BBS"),
            ReadGolden("example_report.html"));
}

}  // namespace
}  // namespace kestra
