/*
 * Runs argument lists through the command line's functions and compares the request, the refused
 * argument and the printed texts. An unknown option is looked for in the whole list up to "--"
 * before the first known option decides, so the tests place unknown options both after a known one
 * and beyond "--".
 */
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "version.h"

namespace kestra {
namespace {

TEST(CommandLineTest, FirstOptionDecidesUnknownOptionsAreRefusedTheRestIsIgnored) {
  // "--help" followed by "--versions" is refused, because an unknown option outweighs a known one
  // before it. The "-x" beyond "--" does not count, so there "--version" decides.
  static const struct {
    std::vector<const char*> arguments;
    CommandRequest expected;
  } cases[] = {
      {{}, CommandRequest::Run},
      {{"NIGHTLY", "/B", "ignored-"}, CommandRequest::Run},
      {{"--help"}, CommandRequest::Help},
      {{"-h"}, CommandRequest::Help},
      {{"--version"}, CommandRequest::Version},
      {{"event", "--version", "--help"}, CommandRequest::Version},
      {{"-h", "--version"}, CommandRequest::Help},
      {{"-V"}, CommandRequest::Version},
      {{"NIGHTLY", "--check"}, CommandRequest::Check},
      {{"--check", "--help"}, CommandRequest::Check},
      {{"--", "-v", "--help"}, CommandRequest::Run},
      {{"/B", "--version", "--", "-x"}, CommandRequest::Version},
      {{"-v"}, CommandRequest::Refused},
      {{"--Help"}, CommandRequest::Refused},
      {{"-help"}, CommandRequest::Refused},
      {{"-"}, CommandRequest::Refused},
      {{"--help", "--versions"}, CommandRequest::Refused},
      {{"NIGHTLY", "-H"}, CommandRequest::Refused},
      {{"--check=yes"}, CommandRequest::Refused},
  };
  for (const auto& c : cases) {
    // The program's name comes first, as in main, and no null pointer closes the list, so only
    // argc bounds the reading.
    std::vector<const char*> argv{"kestra"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const char* argument : c.arguments) shown.append(argument).append(" ");
    EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected) << shown;
  }
}

TEST(CommandLineTest, RefusalNamesTheFirstUnknownOptionAndGivesTheUsageLine) {
  const std::vector<const char*> argv{"kestra", "NIGHTLY", "-v", "--Help"};
  EXPECT_EQ(RefusedArgument(static_cast<int>(argv.size()), argv.data()), "-v");
  EXPECT_EQ(RefusalText("-v"),
            "kestra: unknown option '-v'\n"
            "Usage: kestra [--check | --help | --version]\n");
  // The same "-v" beyond "--" is ignored, and the empty answer means that nothing is refused.
  const std::vector<const char*> fine{"kestra", "/B", "--", "-v"};
  EXPECT_EQ(RefusedArgument(static_cast<int>(fine.size()), fine.data()), "");
}

TEST(CommandLineTest, VersionIsTheProjectVersion) {
  EXPECT_EQ(VersionText(), "kestra " + std::string(kVersion) + "\n");
  // With an empty version the comparison above could still hold, so it is ruled out apart.
  EXPECT_FALSE(kVersion.empty());
}

TEST(CommandLineTest, UsageNamesTheFilesExitStatusesAndEnvironment) {
  const std::string usage = UsageText();
  EXPECT_TRUE(usage.starts_with("Usage: kestra [--check | --help | --version]\n"));
  for (const char* part :
       {"KESTRA.EXC", "KESTRA.DAT", "ACTIVITY.<ext>", "<path>.BBS", "KESTRA.ERR", "Exit status: 0",
        "1 the run failed", "SIGTERM", "--check", "2 an option was refused",
        "KESTRA_DRIVE_<letter>", "KESTRA_SCAN_PATH", "TERM"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(usage.ends_with("\n"));
  // Fits an 80-column terminal without wrapping.
  size_t start = 0;
  // The usage line of 44 characters ends at 44, and the next line starts at 45, past the line end.
  // Text after the last line end would go unmeasured, which is why the usage must end with one.
  for (size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace kestra
