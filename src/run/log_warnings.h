// The warnings that the scan of the logs gives: a log saved with Unix line ends, and an area of
// KESTRA.EXC that the logs never name but name a little differently.
#pragma once

#include "config/exclusion_list.h"
#include "config/warnings.h"
#include "logs/scan_notes.h"

namespace kestra {

// Adds to warnings one warning per log of notes.unixLineEndLogs, in the order they were read.
void WarnAboutLineEnds(const ScanNotes& notes, Warnings& warnings);

// Adds to warnings, in the order of the list, a warning for each area of table that no upload
// line of the logs names exactly while one names it a little differently (NamedAreas::
// NamedOtherwise), for example "KESTRA.EXC line 3: area '09' is never named in the logs, but
// 'Area 9' is: its uploads are published". lines are the entries' lines in KESTRA.EXC.
void WarnAboutAreasNamedOtherwise(const ExclusionTable& table, const ExclusionLines& lines,
                                  const ScanNotes& notes, Warnings& warnings);

}  // namespace kestra
