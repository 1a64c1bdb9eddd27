// The sample report, built with the report oracle and the default texts of the title box.
#include "support/report_fixture.h"

#include "support/report_oracle.h"

namespace kestra {

std::string SampleReport() {
  using testing::ReportUpload;
  const testing::ReportTexts defaults = testing::DefaultReportTexts();
  return testing::ExpectedReport(
      {ReportUpload{"GAME.ZIP", "JOHN SMITH", "JOHN"},
       ReportUpload{"NODE(at)FIDO.LST", "REN\x90 DUBOIS", "REN\x90"},
       ReportUpload{"TERMINAL.ZIP", "ALEXANDRA KONSTANTINOPOULOU-WHITFIELD", "ALEXANDRA"}},
      "12-23-26", "9:41pm", defaults);
}

}  // namespace kestra
