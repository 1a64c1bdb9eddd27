// The one run-wide record: configuration, the current log and line, the caller's names, the
// counts, the start-up stamp and the armed failure exit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "report/failure_exit.h"

namespace kestra {

inline constexpr int kSlotCount = 25;
inline constexpr int kExclusionCount = 25;

// AreaTags of the excluded areas, "(Area 12)"; unused entries are empty.
using ExclusionTable = std::array<std::string, kExclusionCount>;

struct RunState {
  std::string reportPath;
  std::array<std::string, kSlotCount> logSlots;  // slot i at index i - 1
  int currentSlot = 1;
  std::string currentExtension;
  ExclusionTable exclusionTable;
  std::string_view currentLine;
  std::string callerFullName;
  std::string callerFirstName;
  std::string heldFileName;
  std::string entryFileName;
  uint64_t uploadsWritten = 0;
  uint64_t uploadTotal = 0;
  std::string clockStamp;
  std::optional<FailureExit> armedExit;
};

// Makes exit the one taken by the next failure; the previous one is replaced.
inline void ArmExit(RunState& state, FailureExit exit) { state.armedExit = exit; }

}  // namespace kestra
