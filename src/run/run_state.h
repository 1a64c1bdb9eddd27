// The one run-wide record: the configuration, the excluded areas, the log being read, the
// start-up stamp and the armed failure exit.
#pragma once

#include <string>

#include "base/failure_exit.h"
#include "config/configuration.h"
#include "config/exclusion_list.h"

namespace kestra {

struct RunState {
  Configuration configuration;
  int currentSlot = 1;
  std::string currentExtension;
  ExclusionTable exclusionTable;
  ExclusionLines exclusionLines;  // the line of each entry in KESTRA.EXC
  std::string clockStamp;
  ArmedExit armedExit;
};

}  // namespace kestra
