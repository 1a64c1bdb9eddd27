// Test support: whole runs.
#include "support/run_fixture.h"

namespace kestra::testing {

// Runs the program against the fixture's own directory, clock and screen, and builds the CR LF
// texts to compare with.
std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// context is declared last, so dir, screen and now are ready before it is built from them.
RunFixture::RunFixture() : context{dir.path(), [this] { return now; }, screen} {}

int RunFixture::RunOnce() {
  outcome = RunProgram(context);
  return outcome.stopSignal;
}

std::string ErrorEntry(std::string_view message, std::string_view date, std::string_view clock) {
  std::string line(date);
  // Pads to a 14-byte column: "12-23-26" gets 6 blanks. Neither date nor clock may be longer, as
  // the subtraction is unsigned.
  line.append(14 - date.size(), ' ');
  line += clock;
  line.append(14 - clock.size(), ' ');
  line += message;
  return line + "\r\n" + std::string(79, '-') + "\r\n";
}

}  // namespace kestra::testing
