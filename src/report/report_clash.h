// The report must never replace one of the files the run reads or keeps.
#pragma once

#include "config/configuration.h"

namespace kestra {

class ChannelTable;

// Throws RunFailure on the report channel, before anything is written, when the report named by
// configuration would be one file (textio/same_file.h) with KESTRA.DAT, KESTRA.EXC, KESTRA.ERR
// or the activity log of slot 1 or of any other slot that is not empty. The reason names the
// file it would replace: "would replace 'ACTIVITY.BBS', an input of this run".
void RefuseReportOverRunFiles(const ChannelTable& channels, const Configuration& configuration);

}  // namespace kestra
