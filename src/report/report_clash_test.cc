/*
 * Runs RefuseReportOverRunFiles over a table of cases, each with its own directory set-up,
 * configuration and expected failure text. The cases cover equal names, names differing in case,
 * symbolic and hard links, and paths that leave a directory and come back. Others must be let
 * through, so that a check that refuses too much fails as well.
 */
#include "report/report_clash.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/run_failure.h"
#include "support/scratch_directory.h"
#include "textio/channel_table.h"

namespace kestra {
namespace {

namespace fs = std::filesystem;

// Fills the slots from the first on and leaves the rest empty. The index is not checked, so the
// list must not be longer than logSlots.
Configuration Config(std::string reportPath, std::initializer_list<const char*> slots) {
  Configuration configuration{std::move(reportPath), {}};
  size_t slot = 0;
  for (const char* extension : slots) configuration.logSlots[slot++] = extension;
  return configuration;
}

TEST(ReportClashTest, AReportThatWouldReplaceOneOfTheRunsFilesIsRefused) {
  // Several cases create no file at all, so a clash has to be found from the names alone. The
  // error log's link even points to "kestra.err", which does not exist and differs in case from
  // the name the code uses.
  static const struct {
    const char* name;
    std::function<void(const testing::ScratchDirectory&)> setUp;
    Configuration configuration;
    const char* refusal;  // what() of the failure, or "" when the report may be written
    bool links = false;   // the case makes links, which the Windows build does not test
  } cases[] = {
      {"a log of the same name", [](auto& d) { d.Write("ACTIVITY.BBS", "log"); },
       Config("ACTIVITY", {"BBS"}),
       "'ACTIVITY.BBS': would replace 'ACTIVITY.BBS', an input of this run"},
      {"a log of the same name as DOS matches it, not there yet", [](auto&) {},
       Config("activity", {"001", "bbs"}),
       "'activity.BBS': would replace 'ACTIVITY.bbs', an input of this run"},
      {"a later slot after an empty one", [](auto&) {}, Config("ACTIVITY", {"001", "", "BBS"}),
       "'ACTIVITY.BBS': would replace 'ACTIVITY.BBS', an input of this run"},
      {"an empty first slot names ACTIVITY., not the report", [](auto&) {},
       Config("ACTIVITY", {""}), ""},
      {"the configuration through a link",
       [](auto& d) {
         d.Write("KESTRA.DAT", "NEWUP");
         // The link target is relative, so it is resolved from the scratch directory, where
         // NEWUP.BBS then leads to KESTRA.DAT.
         fs::create_symlink("KESTRA.DAT", d.path() / "NEWUP.BBS");
       },
       Config("NEWUP", {"001"}), "'NEWUP.BBS': would replace 'KESTRA.DAT', an input of this run",
       true},
      {"the exclusion list through a hard link",
       [](auto& d) {
         d.Write("KESTRA.EXC", "9");
         // A hard link needs an existing file, hence the write before it. Neither name is a link
         // to the other here, so following links would not reveal the clash.
         fs::create_hard_link(d.path() / "KESTRA.EXC", d.path() / "NEWUP.BBS");
       },
       Config("NEWUP", {"001"}), "'NEWUP.BBS': would replace 'KESTRA.EXC', an input of this run",
       true},
      {"the error log through a link",
       [](auto& d) { fs::create_symlink("kestra.err", d.path() / "NEWUP.BBS"); },
       Config("NEWUP", {"001"}), "'NEWUP.BBS': would replace 'KESTRA.ERR', the error log", true},
      {"a log that is a link to the report",
       [](auto& d) {
         // The link runs the other way round: the log's name leads to the report. It sits in the
         // second slot, so the check must get past ACTIVITY.001 first.
         d.Write("NEWUP.BBS", "yesterday's report");
         fs::create_symlink("NEWUP.BBS", d.path() / "ACTIVITY.002");
       },
       Config("NEWUP", {"001", "002"}),
       "'NEWUP.BBS': would replace 'ACTIVITY.002', an input of this run", true},
      {"the report path through a directory and back",
       [](auto& d) { fs::create_directory(d.path() / "DISPLAY"); },
       Config("DISPLAY\\..\\ACTIVITY", {"BBS"}),
       "'DISPLAY\\..\\ACTIVITY.BBS': would replace 'ACTIVITY.BBS', an input of this run"},
      {"a log's name in another directory",
       [](auto& d) {
         // ACTIVITY.BBS exists in the run's directory, yet DISPLAY\ACTIVITY.BBS is another file.
         // Matching on the last part of the path alone would wrongly refuse it.
         fs::create_directory(d.path() / "DISPLAY");
         d.Write("ACTIVITY.BBS", "log");
       },
       Config("DISPLAY\\ACTIVITY", {"BBS"}), ""},
      {"the usual report", [](auto& d) { d.Write("ACTIVITY.001", "log"); },
       Config("NEWUP", {"001", "002"}), ""},
  };
  for (const auto& c : cases) {
#ifdef _WIN32
    if (c.links) continue;
#endif
    // Each case gets a new directory, so links and files from one can't cause a clash in the next.
    testing::ScratchDirectory dir;
    c.setUp(dir);
    ChannelTable channels(dir.path());
    // Stays empty when nothing is thrown, which is what the cases with "" expect, so one
    // comparison covers both outcomes.
    std::string refusal;
    try {
      RefuseReportOverRunFiles(channels, c.configuration);
    } catch (const RunFailure& failure) {
      refusal = failure.what();
      EXPECT_EQ(failure.channel(), kReportChannel) << c.name;
    }
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

}  // namespace
}  // namespace kestra
