// The ways a failed run can end, and the exit a run has armed for its next failure.
#pragma once

#include <optional>

namespace kestra {

enum class FailureExit {
  ExcNotFound,
  DatNotFound,
  DatMissingPath,
  DatMissingExtensions,
  LogNotFound,
  Quiet,             // a read failed while a caller's lines were examined
  ReportNotWritten,  // the report could not be created, written or closed
};

// The exit the next failure takes; none before the first phase arms one.
using ArmedExit = std::optional<FailureExit>;

// Makes exit the one taken by the next failure; the previous one is replaced.
inline void ArmExit(ArmedExit& armedExit, FailureExit exit) { armedExit = exit; }

}  // namespace kestra
