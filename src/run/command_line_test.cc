#include "run/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "version.h"

namespace kestra {
namespace {

TEST(CommandLineTest, FirstHelpOrVersionDecidesAndTheRestIsIgnored) {
  static const struct {
    std::vector<const char*> arguments;
    CommandRequest expected;
  } cases[] = {
      {{}, CommandRequest::Run},
      {{"NIGHTLY", "/B", "--ignored"}, CommandRequest::Run},
      {{"--help"}, CommandRequest::Help},
      {{"-h"}, CommandRequest::Help},
      {{"--version"}, CommandRequest::Version},
      {{"event", "--version", "--help"}, CommandRequest::Version},
      {{"-h", "--version"}, CommandRequest::Help},
      {{"--HELP", "-H", "-help", "--help=x", "-v", "--versions"}, CommandRequest::Run},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv{"kestra"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(ReadCommandLine(static_cast<int>(argv.size()), argv.data()), c.expected)
        << argv.size() - 1 << " arguments";
  }
}

TEST(CommandLineTest, VersionIsTheProjectVersion) {
  EXPECT_EQ(VersionText(), "kestra " + std::string(kVersion) + "\n");
  EXPECT_FALSE(kVersion.empty());
}

TEST(CommandLineTest, UsageNamesTheFilesExitStatusesAndEnvironment) {
  const std::string usage = UsageText();
  EXPECT_TRUE(usage.starts_with("Usage: kestra [--help | --version]\n"));
  for (const char* part :
       {"KESTRA.EXC", "KESTRA.DAT", "ACTIVITY.<ext>", "<path>.BBS", "KESTRA.ERR", "Exit status: 0",
        "1 the run failed", "SIGTERM", "KESTRA_DRIVE_<letter>", "TERM"}) {
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(usage.ends_with("\n"));
  // Fits an 80-column terminal without wrapping.
  size_t start = 0;
  for (size_t end = usage.find('\n'); end != std::string::npos; end = usage.find('\n', start)) {
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace kestra
