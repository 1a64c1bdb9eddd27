// KESTRA.EXC: the file areas whose uploads are left out of the report.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/failure_exit.h"
#include "config/warnings.h"

namespace kestra {

class ChannelTable;
class ProgressScreen;

inline constexpr int kExclusionCount = 25;

// AreaTags of the excluded areas, "(Area 12)"; unused entries are empty.
using ExclusionTable = std::array<std::string, kExclusionCount>;

// The line of KESTRA.EXC each entry of an ExclusionTable was read from; 0 for an unused one.
using ExclusionLines = std::array<int, kExclusionCount>;

// Reads KESTRA.EXC on the input channel into "(Area " + area + ")" entries, and the line of
// each into lines: "*" comments before the first area are skipped, an empty field ends the
// list, at most 25 entries are kept, and the last field of the file counts like any other.
// Arms ExcNotFound first; throws RunFailure when the file cannot be opened or a field cannot be
// read (the cause of an empty file says to keep a "*" comment line in it). Adds to warnings
// what very probably leaves out less than the sysop meant: areas after the empty field that
// ends the list, an area of numbers with a blank between them ("9 14"), more than 25 areas.
ExclusionTable ReadExclusionList(ChannelTable& channels, ProgressScreen& screen,
                                 ArmedExit& armedExit, Warnings& warnings, ExclusionLines& lines);

// The text an area's warnings and kestra --check name it by: the entry without "(Area " and
// ")", as the sysop typed it.
std::string_view TypedArea(std::string_view entry);

}  // namespace kestra
