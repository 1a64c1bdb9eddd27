// Test support: the ways a run fails, one table for the tests of the run and of the built
// program. Each case changes a common BBS directory and names what the run logs and tells.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestra::testing {

// The one activity log of the common directory: a call with one upload in area 2.
inline constexpr std::string_view kFailureBaseLog =
    "10:00 JOHN SMITH [HOMETOWN, USA] 12/23/26\r\n"
    "      * File [GAME.ZIP] UPLOADED (Area 2)\r\n"
    "10:30 Time on 30 min, 30 remaining.\r\n";

// Writes the common directory into directory: KESTRA.EXC excluding area 5, KESTRA.DAT naming the
// report NEWUP and the log 001, and ACTIVITY.001 holding kFailureBaseLog. A run there finishes.
void WriteFailureBase(const std::filesystem::path& directory);

struct FailureCase {
  const char* name;
  // Turns the common directory (given its path) into the failing one.
  void (*setUp)(const std::filesystem::path& directory);
  std::string message;  // the message KESTRA.ERR's entry holds
  // What failed, as told after the message; DIR/ stands for the directory as a prefix of the
  // names in it, <DIR> for the directory itself.
  std::string cause;
  // The case names a drive letter, which a Windows host takes as its own.
  bool namesADrive = false;
  // The warning lines the run prints on standard error before the failure's line.
  std::string warnings{};

  // The cause with DIR/ replaced by prefix (a directory and its separator, or "" for names
  // relative to the run's working directory) and <DIR> by directory, the run's directory.
  std::string CauseIn(std::string_view prefix, const std::filesystem::path& directory) const;
};

// Every failure of the table, in the order of the run's phases.
const std::vector<FailureCase>& FailureCases();

}  // namespace kestra::testing
